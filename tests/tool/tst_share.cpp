// share, link and copy with a real PostgreSQL server: the store goes to the
// server whole or not at all, the local file is kept, copies come back identical.
#include "platform/Engine.h"
#include "support/PgCluster.h"
#include "support/TempStore.h"
#include "support/ToolRun.h"

#include <QFile>
#include <QtTest>

using namespace tarvix;
using namespace tarvix::test;

class ShareTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void shareMovesTheStoreAndKeepsTheFile();
    void shareRefusesADatabaseWithTables();
    void shareWantsAUnicodeDatabase();
    void shareStoppedHalfwayLeavesBothAsTheyWere();
    void linksOfADeletedWordAreNamedNotCopied();
    void shareNeverOverwritesTheLocalCopy();
    void copyBothWaysGivesIdenticalRows();
    void linkWantsAStoreOnTheServer();
    void commandsWorkOnALink();
    void checkAndRepairOnALink();

private:
    PgCluster* cluster_ = nullptr;
    // A fresh, empty database on the cluster and its URI.
    QString freshUri() { return cluster_->uri(cluster_->freshDatabase()); }
    // Keys and texts of the three tables, rows in their order: equal only for identical stores.
    static QStringList rowsOf(const QString& place);
};

void ShareTest::initTestCase()
{
    QString why;
    cluster_ = PgCluster::Get(&why);
    if (!cluster_)
        QSKIP(qPrintable(QStringLiteral("no PostgreSQL server for the tests: ") + why));
}

QStringList ShareTest::rowsOf(const QString& place)
{
    auto db = place.startsWith(QLatin1String("postgresql://")) ? DBEngine().OpenServer(place)
                                                               : DBEngine().OpenDatabase(place);
    QStringList out;
    for (const char* sql : {"SELECT ID_Cuvant, Cuvant, Cuvant_Fold FROM tblDictionar ORDER BY ID_Cuvant",
                            "SELECT ID_Capitol, Capitol, Capitol_Fold FROM tblCapitol ORDER BY ID_Capitol",
                            "SELECT ID_Cuvant, ID_Capitol FROM tblLegatura ORDER BY rowid"})
        for (const auto& row : db->QueryRows(QString::fromLatin1(sql))) {
            QStringList cells;
            for (const Variant& v : row)
                cells << v.ToText();
            out << cells.join(QLatin1Char('|'));
        }
    return out;
}

void ShareTest::shareMovesTheStoreAndKeepsTheFile()
{
    TempStore s(false);
    QCOMPARE(tool(s.folder(), {"sample", "Dictionar.mdb"}).code, 0);
    const QStringList before = rowsOf(s.file());
    const QByteArray bytes = bytesOf(s.file());
    const std::int64_t greatest =
        DBEngine().OpenDatabase(s.file())->QueryValue("SELECT max(ID_Cuvant) FROM tblDictionar").ToInt64();
    const QString uri = freshUri();
    const Run r = tool(s.folder(), {"share", "Dictionar.mdb", uri});
    QVERIFY2(r.code == 0, qPrintable(r.err));
    QVERIFY(ServerLink::IsLinkFile(s.file()));
    QCOMPARE(bytesOf(s.folder() + "/Dictionar.local.mdb"), bytes);
    QCOMPARE(rowsOf(s.file()), before);
    QCOMPARE(rowsOf(uri), before);
    // The next key on the server follows the greatest the file ever gave.
    auto db = DBEngine().OpenDatabase(s.file());
    auto rs = db->OpenRecordset("tblDictionar", dbOpenDynaset);
    rs->AddNew();
    rs->Collect("Cuvant") = "NOU";
    rs->Update();
    QCOMPARE(db->QueryValue("SELECT max(ID_Cuvant) FROM tblDictionar").ToInt64(), greatest + 1);
}

void ShareTest::shareRefusesADatabaseWithTables()
{
    TempStore s;
    s.addWord("UNU");
    const QString db = cluster_->freshDatabase();
    QVERIFY(cluster_->sql(db, "CREATE TABLE altceva (x integer)"));
    const QByteArray bytes = bytesOf(s.file());
    const Run r = tool(s.folder(), {"share", "Dictionar.mdb", cluster_->uri(db)});
    QCOMPARE(r.code, 4);
    QVERIFY2(r.err.contains("are deja tabele"), qPrintable(r.err));
    QCOMPARE(bytesOf(s.file()), bytes);
    QVERIFY(!QFile::exists(s.folder() + "/Dictionar.local.mdb"));
}

// A file whose word went with its rules off keeps that word's links; share and
// copy refuse them with the command that mends the original, and write nothing.
void ShareTest::linksOfADeletedWordAreNamedNotCopied()
{
    TempStore s(false);
    QCOMPARE(tool(s.folder(), {"sample", "Dictionar.mdb"}).code, 0);
    DBEngine().OpenDatabase(s.file())->ExecuteScript("PRAGMA foreign_keys = OFF; DELETE FROM tblDictionar WHERE "
                                                     "ID_Cuvant = (SELECT min(ID_Cuvant) FROM tblLegatura)");
    const QByteArray bytes = bytesOf(s.file());
    const QString db = cluster_->freshDatabase();
    for (const QStringList& args : {QStringList{"share", "Dictionar.mdb", cluster_->uri(db)},
                                    QStringList{"copy", "Dictionar.mdb", "Copie.mdb"}}) {
        const Run r = tool(s.folder(), args);
        QCOMPARE(r.code, 4);
        QVERIFY2(r.err.contains("nu mai există") && r.err.contains("tarvix-db check --repair"), qPrintable(r.err));
    }
    QCOMPARE(bytesOf(s.file()), bytes);
    QVERIFY(!QFile::exists(s.folder() + "/Copie.mdb"));
    QCOMPARE(cluster_->value(db, "SELECT count(*) FROM pg_tables WHERE schemaname = 'public'"), QString("0"));
}

// A database in LATIN2 has no ș or ț with a comma: refused before anything is written.
void ShareTest::shareWantsAUnicodeDatabase()
{
    TempStore s;
    s.addWord("ȘTIINȚĂ");
    QVERIFY(cluster_->sql("postgres", "CREATE DATABASE latin2 ENCODING 'LATIN2' LC_COLLATE 'C' LC_CTYPE 'C' "
                                      "TEMPLATE template0"));
    const QByteArray bytes = bytesOf(s.file());
    const Run r = tool(s.folder(), {"share", "Dictionar.mdb", cluster_->uri("latin2")});
    QCOMPARE(r.code, 3);
    QVERIFY2(r.err.contains("codificarea LATIN2, nu în UTF8"), qPrintable(r.err));
    QCOMPARE(bytesOf(s.file()), bytes);
    QCOMPARE(cluster_->value("latin2", "SELECT count(*) FROM pg_tables WHERE schemaname = 'public'"), QString("0"));
}

// A text the server cannot hold (a NUL character) stops the copy after the words went over.
void ShareTest::shareStoppedHalfwayLeavesBothAsTheyWere()
{
    TempStore s;
    s.link(s.addWord("UNU"), s.addChapter("CAPITOL"));
    s.other().QueryRows("INSERT INTO tblCapitol (Capitol, Capitol_Fold) VALUES (?1, ?1)",
                        {Variant(QStringLiteral("A") + QChar(0) + QStringLiteral("B"))});
    s.other().Close();
    const QByteArray bytes = bytesOf(s.file());
    const QString db = cluster_->freshDatabase();
    const Run r = tool(s.folder(), {"share", "Dictionar.mdb", cluster_->uri(db)});
    QVERIFY2(r.code != 0, qPrintable(r.out));
    QCOMPARE(bytesOf(s.file()), bytes);
    QVERIFY(!QFile::exists(s.folder() + "/Dictionar.local.mdb"));
    QCOMPARE(cluster_->value(db, "SELECT count(*) FROM pg_tables WHERE schemaname = 'public'"), QString("0"));
}

void ShareTest::shareNeverOverwritesTheLocalCopy()
{
    TempStore s;
    writeFile(s.folder() + "/Dictionar.local.mdb", "altceva");
    const Run r = tool(s.folder(), {"share", "Dictionar.mdb", freshUri()});
    QCOMPARE(r.code, 4);
    QCOMPARE(bytesOf(s.folder() + "/Dictionar.local.mdb"), QByteArray("altceva"));
    QVERIFY(!ServerLink::IsLinkFile(s.file()));
}

void ShareTest::copyBothWaysGivesIdenticalRows()
{
    TempStore s(false);
    QCOMPARE(tool(s.folder(), {"sample", "Dictionar.mdb"}).code, 0);
    {
        // Deleted rows leave gaps in the keys, which the copies keep.
        auto db = DBEngine().OpenDatabase(s.file());
        db->Execute("DELETE tblDictionar.Cuvant From tblDictionar WHERE tblDictionar.Cuvant=\"ALGORITM\"");
    }
    const QString uri = freshUri();
    Run r = tool(s.folder(), {"copy", "Dictionar.mdb", uri});
    QVERIFY2(r.code == 0, qPrintable(r.err));
    r = tool(s.folder(), {"copy", uri, "Inapoi.mdb"});
    QVERIFY2(r.code == 0, qPrintable(r.err));
    const QStringList original = rowsOf(s.file());
    QVERIFY(original.size() > 800);
    QCOMPARE(rowsOf(uri), original);
    QCOMPARE(rowsOf(s.folder() + "/Inapoi.mdb"), original);
    // A file already there is never overwritten.
    QCOMPARE(tool(s.folder(), {"copy", uri, "Inapoi.mdb"}).code, 3);
}

void ShareTest::linkWantsAStoreOnTheServer()
{
    TempStore s(false);
    Run r = tool(s.folder(), {"link", "Dictionar.mdb", freshUri()});
    QVERIFY2(r.code == 3, qPrintable(r.err));
    QVERIFY(!QFile::exists(s.file()));
    r = tool(s.folder(), {"link", "Dictionar.mdb", "postgresql://u:secret@host/db"});
    QCOMPARE(r.code, 2);
    QVERIFY2(!r.err.contains("secret"), qPrintable(r.err));

    TempStore shared;
    shared.addWord("COMUN");
    const QString uri = cluster_->uri(cluster_->freshDatabase());
    QCOMPARE(tool(shared.folder(), {"share", "Dictionar.mdb", uri}).code, 0);
    r = tool(s.folder(), {"link", "Dictionar.mdb", uri});
    QVERIFY2(r.code == 0, qPrintable(r.err));
    QCOMPARE(contentOf(s.file()), QStringList{"W COMUN"});
}

void ShareTest::commandsWorkOnALink()
{
    TempStore s(false);
    QCOMPARE(tool(s.folder(), {"sample", "Dictionar.mdb"}).code, 0);
    QCOMPARE(tool(s.folder(), {"share", "Dictionar.mdb", freshUri()}).code, 0);
    for (const QStringList& args :
         {QStringList{"check", "Dictionar.mdb"}, QStringList{"export", "Dictionar.mdb", "csv"},
          QStringList{"index", "--output", "index.txt", "Dictionar.mdb"}}) {
        const Run r = tool(s.folder(), args);
        QVERIFY2(r.code == 0, qPrintable(args.first() + ": " + r.err));
    }
    QCOMPARE(tool(s.folder(), {"export", "Dictionar.local.mdb", "csv-local"}).code, 0);
    for (const char* f : {"/cuvinte.csv", "/capitole.csv", "/legaturi.csv"})
        QCOMPARE(bytesOf(s.folder() + "/csv" + f), bytesOf(s.folder() + "/csv-local" + f));
    TempStore other(false);
    QCOMPARE(tool(other.folder(), {"create", "Dictionar.mdb"}).code, 0);
    QCOMPARE(tool(other.folder(), {"share", "Dictionar.mdb", freshUri()}).code, 0);
    const Run r = tool(other.folder(), {"import", "Dictionar.mdb", s.folder() + "/csv"});
    QVERIFY2(r.code == 0, qPrintable(r.err));
    QCOMPARE(contentOf(other.file()), contentOf(s.folder() + "/Dictionar.local.mdb"));
}

// Texts another program wrote on the server: check names them, --repair writes them as the store would.
void ShareTest::checkAndRepairOnALink()
{
    TempStore s;
    const std::int32_t word = s.addWord("UNU");
    s.link(word, s.addChapter("CAPITOL"));
    s.addWord("DOI");
    const QString db = cluster_->freshDatabase();
    QCOMPARE(tool(s.folder(), {"share", "Dictionar.mdb", cluster_->uri(db)}).code, 0);
    QVERIFY(cluster_->sql(db, "UPDATE tblDictionar SET Cuvant = ' trei ', Cuvant_Fold = 'x' WHERE Cuvant = 'DOI'"));
    Run r = tool(s.folder(), {"check", "Dictionar.mdb"});
    QVERIFY2(r.code == 4, qPrintable(r.out + r.err));
    QVERIFY2(r.err.contains("Cuvant_Fold este „x”"), qPrintable(r.err));
    r = tool(s.folder(), {"check", "--repair", "Dictionar.mdb"});
    QVERIFY2(r.code == 0, qPrintable(r.out + r.err));
    QVERIFY2(r.out.contains("este acum „TREI”"), qPrintable(r.out));
    QCOMPARE(cluster_->value(db, "SELECT Cuvant || '|' || Cuvant_Fold FROM tblDictionar WHERE ID_Cuvant > 1"),
             QString("TREI|TREI"));
    QCOMPARE(cluster_->value(db, "SELECT count(*) FROM tblLegatura"), QString("1"));
    r = tool(s.folder(), {"check", "--repair", "Dictionar.mdb"});
    QVERIFY2(r.code == 0 && r.out.contains("Nu a fost nimic de reparat."), qPrintable(r.out + r.err));
}

QTEST_GUILESS_MAIN(ShareTest)
#include "tst_share.moc"
