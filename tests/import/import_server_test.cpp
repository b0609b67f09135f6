// Importing into a PostgreSQL server and copying an SQLite database to one, on a throw-away
// server that the suite starts itself.

#include "import/Import.h"
#include "store/sqlite/SqliteImportWriter.h"
#include "store/postgres/PgImportWriter.h"
#include "store/postgres/PgStore.h"
#include "store/History.h"
#include "store/SessionName.h"
#include "store/StoreError.h"
#include "support/BackendSuite.h"
#include "support/TestDatabase.h"

#include <QDir>
#include <QProcess>
#include <QScopeGuard>
#include <QUrl>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <QTest>

#include <tuple>

using store::StoreError;
using namespace Qt::StringLiterals;

namespace {

/// A value as the rows below show it: Null as <null>, a number with every digit it needs.
QString shown(const QVariant& value) {
    if (value.isNull())
        return QStringLiteral("<null>");
    if (value.typeId() == QMetaType::Double)
        return QString::number(value.toDouble(), 'g', 17);
    return value.toString();
}

/// Every row of `sql`'s result, its values joined by '|'.
QStringList rowsOf(QSqlDatabase& db, const QString& sql) {
    QSqlQuery q(db);
    if (!q.exec(sql))
        qFatal("%s: %s", qPrintable(sql), qPrintable(q.lastError().text()));
    QStringList rows;
    while (q.next()) {
        QStringList row;
        for (int c = 0; c < q.record().count(); ++c)
            row.append(shown(q.value(c)));
        rows.append(row.join(u'|'));
    }
    return rows;
}

const QString ServerItems = QStringLiteral(
    "SELECT itemid, itemdesc, itemuom FROM itemmaster ORDER BY itemid COLLATE \"C\"");
const QString ServerLines = QStringLiteral("SELECT bomid, bomcomp, bomqtyreq, startdate FROM "
                                           "bomdetail ORDER BY bomid COLLATE \"C\", bomcomp "
                                           "COLLATE \"C\"");

/// The StoreError that `work` throws; number 0 when none. The whole error, for its message.
template <typename Work> StoreError errorOf(Work work) {
    try {
        work();
    } catch (const StoreError& error) {
        return error;
    }
    return StoreError(0, QStringLiteral("no failure"));
}

} // namespace

class ImportServerTest : public ServerSuite {
    Q_OBJECT

    QTemporaryDir m_dir;
    int m_serial = 0;

    QString file(const QByteArray& bytes, const QString& name) {
        const QString dir = m_dir.filePath(QString::number(++m_serial));
        QDir().mkpath(dir);
        writeFile(dir + u'/' + name, bytes);
        return dir + u'/' + name;
    }
    QString items(const QByteArray& bytes) { return file(bytes, QStringLiteral("items.csv")); }
    QString lines(const QByteArray& bytes) { return file(bytes, QStringLiteral("lines.csv")); }
    QString uri() const { return m_server.uri(); }

    template <typename Work> void onServer(Work work) {
        const QString name = QStringLiteral("import-server-test");
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), name);
            db.setHostName(m_server.socketFolder());
            db.setDatabaseName(QStringLiteral("postgres"));
            db.setUserName(m_server.user());
            if (!db.open())
                qFatal("cannot connect: %s", qPrintable(db.lastError().text()));
            work(db);
        }
        QSqlDatabase::removeDatabase(name);
    }
    QStringList serverRows(const QString& sql) {
        QStringList rows;
        onServer([&](QSqlDatabase& db) { rows = rowsOf(db, sql); });
        return rows;
    }
    /// Which of the two tables the server holds.
    QString tablesOnServer() {
        return serverRows(QStringLiteral("SELECT to_regclass('itemmaster') IS NOT NULL, "
                                         "to_regclass('bomdetail') IS NOT NULL"))
            .value(0);
    }
    QStringList sqliteRows(const QString& path, const QString& sql) {
        QStringList rows;
        {
            QSqlDatabase db =
                QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("source"));
            db.setDatabaseName(path);
            if (!db.open())
                qFatal("cannot open %s", qPrintable(path));
            rows = rowsOf(db, sql);
        }
        QSqlDatabase::removeDatabase(QStringLiteral("source"));
        return rows;
    }
    void dropTables() {
        execOnServer(m_server, {QStringLiteral("SET client_min_messages TO warning"),
                                QStringLiteral("DROP TABLE IF EXISTS itemmaster, bomdetail")});
    }

    std::tuple<int, QString, QString> runImport(const QStringList& arguments) {
        QProcess p;
        p.start(QStringLiteral(BOM_IMPORT_PROGRAM), arguments);
        p.waitForFinished(60000);
        return {p.exitCode(), QString::fromUtf8(p.readAllStandardOutput()),
                QString::fromUtf8(p.readAllStandardError())};
    }

private Q_SLOTS:
    void init() {
        if (needServer())
            dropTables();
    }

    void csvPairArrivesFieldByField() {
        // Quotes, backslashes, non-ASCII, an empty text and Nulls; more rows than one insert
        // statement takes, so that rows of several statements arrive.
        QByteArray itemBytes = "\"BOLT \"\"M6\"\", zinc\",\"C:\\parts\\bolt\",EA\r\n"
                               "NUT,,\"\"\r\n"
                               "ÉCROU-Ø8-ß,Écrou,PCE\r\n"
                               "o'brien\\x,\"two\nlines\",\r\n";
        QByteArray lineBytes = "ÉCROU-Ø8-ß,\"BOLT \"\"M6\"\", zinc\",0.1,2024-02-29 13:45:30\n"
                               "ÉCROU-Ø8-ß,NUT,,\n"
                               "ÉCROU-Ø8-ß,o'brien\\x,0.30000000000000004,2024-03-01\n";
        for (int i = 0; i < 1200; ++i) {
            itemBytes += "P-" + QByteArray::number(i) + ",Part,EA\n";
            lineBytes += "TOP,P-" + QByteArray::number(i) + ",1e-3,\n";
        }
        const import::Summary summary =
            import::importCsv(items(itemBytes), lines(lineBytes), uri());
        QCOMPARE(summary.items, 1204);
        QCOMPARE(summary.lines, 1203);

        const QStringList stored = serverRows(ServerItems);
        QCOMPARE(stored.size(), 1204);
        QCOMPARE(stored.mid(0, 2), (QStringList{"BOLT \"M6\", zinc|C:\\parts\\bolt|EA",
                                                "NUT|<null>|"})); // Null, and the empty text
        QVERIFY(stored.contains(QStringLiteral("o'brien\\x|two\nlines|<null>")));
        QVERIFY(stored.contains(QStringLiteral("ÉCROU-Ø8-ß|Écrou|PCE")));
        const QStringList storedLines = serverRows(ServerLines);
        QCOMPARE(storedLines.size(), 1203);
        QCOMPARE(storedLines.value(1199), QStringLiteral("TOP|P-999|0.001|<null>"));
        QCOMPARE(
            storedLines.mid(1200, 2),
            (QStringList{"ÉCROU-Ø8-ß|BOLT \"M6\", zinc|0.10000000000000001|2024-02-29 13:45:30",
                         "ÉCROU-Ø8-ß|NUT|<null>|<null>"}));
        QVERIFY(storedLines.contains(
            QStringLiteral("ÉCROU-Ø8-ß|o'brien\\x|0.30000000000000004|2024-03-01 00:00:00")));

        // The editor opens the result, and the planner knows the new size of BomDetail.
        store::PgStore db(uri());
        // Found under the key rule: ASCII letters folded, É and Ø as they are.
        const auto found = db.findItem(QStringLiteral("Écrou-Ø8-ß"));
        QVERIFY(found);
        QCOMPARE(found->description, QStringLiteral("Écrou"));
        QVERIFY(!db.findItem(QStringLiteral("écrou-Ø8-ß")));
        QCOMPARE(serverRows(QStringLiteral("SELECT reltuples::bigint FROM pg_class WHERE oid = "
                                           "to_regclass('bomdetail')")),
                 QStringList{"1203"});
    }

    void duplicateUnderTheKeyRuleWritesNothing_data() {
        QTest::addColumn<QByteArray>("itemBytes");
        QTest::addColumn<QByteArray>("lineBytes");
        QTest::addColumn<QString>("mentions");
        QTest::newRow("item, same statement")
            << QByteArray("bolt-m6,,\nNUT,,\nBOLT-M6,,\n") << QByteArray()
            << "items.csv, record 3 (line 3): ItemMaster already holds the ItemID 'bolt-m6' "
               "(the same ID as 'BOLT-M6'";
        QByteArray many;
        for (int i = 0; i < 1100; ++i)
            many += "P-" + QByteArray::number(i) + ",,\n";
        QTest::newRow("item, a later statement")
            << many + "p-7,,\n"
            << QByteArray() << "items.csv, record 1101 (line 1101)";
        QTest::newRow("line") << QByteArray("A,,\n") << QByteArray("A,b,1,\nX,y,1,\na,B,2,\n")
                              << "lines.csv, record 3 (line 3): BomDetail already lists";
    }
    void duplicateUnderTheKeyRuleWritesNothing() {
        QFETCH(QByteArray, itemBytes);
        QFETCH(QByteArray, lineBytes);
        QFETCH(QString, mentions);
        const StoreError error =
            errorOf([&] { import::importCsv(items(itemBytes), lines(lineBytes), uri()); });
        QCOMPARE(error.number(), int(store::ImportDuplicateKey));
        QVERIFY2(error.description().contains(mentions), qPrintable(error.message()));
        // The tables were to be created in the import's transaction: they went with it.
        QCOMPARE(tablesOnServer(), QStringLiteral("false|false"));
    }

    void addsToAServerAllOrNothing() {
        import::importCsv(items("BOLT,Bolt,\n"), lines("TOP,BOLT,2,\n"), uri());
        // Against stored rows: an item, then a line, each refused naming its record.
        StoreError error = errorOf(
            [&] { import::importCsvInto(items("NUT,,\nbolt,,\n"), lines("TOP,NUT,1,\n"), uri()); });
        QVERIFY2(error.number() == int(store::ImportDuplicateKey), qPrintable(error.message()));
        QVERIFY2(error.description().contains(QLatin1StringView("items.csv, record 2")),
                 qPrintable(error.message()));
        error = errorOf([&] {
            import::importCsvInto(items("NUT,,\n"), lines("TOP,NUT,1,\ntop,bolt,1,\n"), uri());
        });
        QVERIFY2(error.number() == int(store::ImportDuplicateKey), qPrintable(error.message()));
        QVERIFY2(error.description().contains(
                     QLatin1StringView("lines.csv, record 2 (line 2): BomDetail already lists the "
                                       "component 'BOLT' (the same ID as 'bolt'")),
                 qPrintable(error.message()));
        QCOMPARE(serverRows(ServerItems), QStringList{"BOLT|Bolt|<null>"});
        QCOMPARE(serverRows(ServerLines), QStringList{"TOP|BOLT|2|<null>"});

        const import::Summary summary =
            import::importCsvInto(items("NUT,,\n"), lines("TOP,NUT,1,\n"), uri());
        QCOMPARE(summary.items, 1);
        QCOMPARE(serverRows(ServerLines), (QStringList{"TOP|BOLT|2|<null>", "TOP|NUT|1|<null>"}));

        // Adding needs the tables; it never creates them.
        dropTables();
        QCOMPARE(
            errorOf([&] { import::importCsvInto(items("NUT,,\n"), lines(""), uri()); }).number(),
            int(store::MissingTable));
    }

    // The editor's own Add Here is its command in the server's history, with the person: the
    // import's transaction says who writes, as the editor's line writes do.
    void theEditorsImportIsItsCommandInTheHistory() {
        import::importCsv(items("TOP,Top,\n"), lines(""), uri());
        store::enableServerHistory(uri());
        const auto off = qScopeGuard([&] { store::disableServerHistory(uri()); });
        import::addCsvAsCommand(items("NUT,Nut,EA\n"), lines("TOP,NUT,2,\n"), uri());
        import::importCsvInto(items("BOLT,,\n"), lines(""), uri());
        const std::vector<store::ChangeRecord> changes = store::openHistory(uri())->changes({});
        QCOMPARE(changes.size(), std::size_t(3));
        QCOMPARE(changes[0].key, QStringLiteral("BOLT")); // newest first
        QVERIFY(changes[0].command.isEmpty()); // its person is the server's role
        for (const store::ChangeRecord& own : {changes[1], changes[2]}) {
            QCOMPARE(own.changeSet, changes[2].changeSet);
            QCOMPARE(own.source, store::ChangeSource::ThisEditor);
            QCOMPARE(own.person, store::systemUserName());
            QCOMPARE(own.command, QStringLiteral("Import items.csv and lines.csv: 1 item, 1 line"));
        }
    }

    void copiesAnSqliteDatabaseRowForRow() {
        const QString source = m_dir.filePath(QStringLiteral("parts.sqlite"));
        std::vector<ItemRow> itemRows{{QStringLiteral("TOP"), QStringLiteral("Lamp"), {}},
                                      {QStringLiteral("bolt"), QString(""), QStringLiteral("EA")},
                                      {QStringLiteral("ÉCROU"), {}, QStringLiteral("PCE")}};
        std::vector<Line> lineRows{{QStringLiteral("TOP"), QStringLiteral("bolt"), 0.1},
                                   {QStringLiteral("TOP"), QStringLiteral("ÉCROU"), QVariant()},
                                   {QStringLiteral("TOP"), QStringLiteral("ghost"), 1.0 / 3}};
        for (int i = 0; i < 700; ++i)
            lineRows.push_back({QStringLiteral("SUB-%1").arg(i), QStringLiteral("bolt"), i * 0.25});
        writeDatabase(source, itemRows, lineRows);
        execOn(source, {QStringLiteral("UPDATE BomDetail SET StartDate = NULL WHERE BomComp = "
                                       "'ÉCROU'"),
                        QStringLiteral("UPDATE BomDetail SET StartDate = 'as typed' WHERE "
                                       "BomComp = 'ghost'")});

        // By its header, whatever its name; the program says what it wrote.
        auto [code, said, error] = runImport({source, uri()});
        QVERIFY2(code == 0, qPrintable(error));
        QVERIFY2(said.contains(QLatin1StringView("3 items and 703 lines written")),
                 qPrintable(said));
        QCOMPARE(serverRows(ServerItems),
                 sqliteRows(source, QStringLiteral("SELECT ItemID, ItemDesc, ItemUom FROM "
                                                   "ItemMaster ORDER BY ItemID COLLATE BINARY")));
        QCOMPARE(serverRows(ServerLines),
                 sqliteRows(source, QStringLiteral("SELECT BomID, BomComp, bomQtyReq, StartDate "
                                                   "FROM BomDetail ORDER BY BomID COLLATE "
                                                   "BINARY, BomComp COLLATE BINARY")));

        // Into tables that hold rows already: refused, and they stay as they are.
        std::tie(code, said, error) = runImport({source, uri()});
        QCOMPARE(code, 1);
        QVERIFY2(error.startsWith(QLatin1StringView("1117 ")), qPrintable(error));
        QCOMPARE(errorOf([&] { import::importCsv(items("NEW,,\n"), lines(""), uri()); }).number(),
                 int(store::ImportServerNotEmpty));
        QCOMPARE(serverRows(ServerLines).size(), 703);

        // A value the server's columns cannot keep exactly is refused, naming its row.
        execOn(source, {QStringLiteral("UPDATE BomDetail SET bomQtyReq = 'two' WHERE BomComp = "
                                       "'ghost'")});
        dropTables();
        const StoreError refused = errorOf([&] { import::copyDatabase(source, uri()); });
        QCOMPARE(refused.number(), int(store::ImportInvalidValue));
        QVERIFY2(refused.description().contains(QLatin1StringView("'two'")),
                 qPrintable(refused.message()));
        QCOMPARE(tablesOnServer(), QStringLiteral("false|false"));
    }

    void createSchemaTwiceIsFine() {
        auto [code, said, error] = runImport({QStringLiteral("--create-schema"), uri()});
        QVERIFY2(code == 0, qPrintable(error));
        QVERIFY2(said.contains(QLatin1StringView("created ItemMaster and BomDetail")),
                 qPrintable(said));
        std::tie(code, said, error) = runImport({QStringLiteral("--create-schema"), uri()});
        QVERIFY2(code == 0, qPrintable(error));
        QVERIFY2(said.contains(QLatin1StringView("there already; their change triggers")),
                 qPrintable(said));
        store::PgStore db(uri()); // the editor's check passes
        QVERIFY(db.itemIds().isEmpty());

        // A table of another shape is reported, not taken.
        dropTables();
        execOnServer(m_server, {QStringLiteral("CREATE TABLE itemmaster (itemid text)")});
        std::tie(code, said, error) = runImport({QStringLiteral("--create-schema"), uri()});
        QCOMPARE(code, 1);
        QVERIFY2(error.startsWith(QLatin1StringView("1011 ")) ||
                     error.startsWith(QLatin1StringView("1012 ")),
                 qPrintable(error));
        QCOMPARE(tablesOnServer(), QStringLiteral("true|false"));
    }

    void refusesWhatTheServerCannotHoldNamingRowAndField() {
        const QString nul = QString::fromUtf8(QByteArray("B\0C", 3));
        struct Case {
            QByteArray items, lines;
            int number;
            QString mentions;
        };
        const QByteArray longText(101, 'x');
        store::ImportWriter::setValueLimit(100);
        const auto restore = qScopeGuard([] { store::ImportWriter::setValueLimit(0); });
        for (const Case& c : std::initializer_list<Case>{
                 {QByteArray("A,,\nB\0C,,\n", 10), {}, int(store::ImportTextHoldsNul),
                  u"items.csv, record 2 (line 2): the ItemID holds a NUL character"_s},
                 {"A,,\n", QByteArray("A,B\0C,1,\n", 9), int(store::ImportTextHoldsNul),
                  u"lines.csv, record 1 (line 1): the BomComp holds a NUL character"_s},
                 {QByteArray("A,a\0b,EA\n", 9), {}, int(store::ImportTextHoldsNul),
                  u"the ItemDesc holds"_s},
                 {"A," + longText + ",EA\n", {}, int(store::ImportValueTooLong),
                  u"items.csv, record 1 (line 1): the ItemDesc is 101 bytes long"_s}}) {
            const StoreError error =
                errorOf([&] { import::importCsv(items(c.items), lines(c.lines), uri()); });
            QCOMPARE(error.number(), c.number);
            QVERIFY2(error.description().contains(c.mentions), qPrintable(error.message()));
            QCOMPARE(tablesOnServer(), QStringLiteral("false|false"));
        }
        // bom-import says it in one line, without the driver's words on standard error.
        const auto [code, said, error] =
            runImport({items(QByteArray("A,,\nB\0C,,\n", 10)), lines(""), uri()});
        QCOMPARE(code, 1);
        QVERIFY2(error.startsWith(u"1119 items.csv, record 2 (line 2)"_s) &&
                     error.count(u'\n') == 1,
                 qPrintable(error));
    }

    void bomImportNeverShowsAPassword() {
        // The server's own address with a password put in every way libpq takes one.
        const QString socket = QString::fromLatin1(QUrl::toPercentEncoding(m_server.socketFolder()));
        const QString user = m_server.user();
        const QString itemFile = items("A,,\n"), lineFile = lines("");
        for (const QString& address :
             {u"postgresql://%1:secret@/postgres?host=%2"_s.arg(user, socket),
              u"postgresql://%1@/postgres?host=%2&password=secret&sslmode=disable"_s.arg(user, socket),
              u"postgresql://%1@/postgres?password=x&password=secret&host=%2"_s.arg(user, socket),
              u"postgresql://%1@/postgres?pass%77ord=secret&host=%2"_s.arg(user, socket),
              u" POSTGRESQL://%1:secret@/postgres?host=%2"_s.arg(user, socket),
              u"host=%2 dbname=postgres user=%1 password=secret"_s.arg(user, m_server.socketFolder())}) {
            const auto [code, said, error] = runImport({itemFile, lineFile, address});
            QCOMPARE(code, 1);
            QVERIFY2(error.startsWith(u"1005 Could not connect to '"_s) &&
                         error.contains(u"holds a password"_s) && !error.contains(u"secret"_s),
                     qPrintable(address + u" -> "_s + error));
        }
        // key=value pairs are an address, not a file's name, whatever they name.
        {
            const auto [code, said, error] =
                runImport({u"--check"_s, u"service=plant password=secret"_s});
            QVERIFY(code != 0);
            QVERIFY2(error.startsWith(u"1005 Could not connect to 'service=plant': "_s) &&
                         !error.contains(u"secret"_s),
                     qPrintable(error));
        }
        for (const QString& address : {u"postgresql:/%1:secret@/postgres"_s.arg(user),
                                       u"postgresql://%1:secret@localhost:99999/postgres"_s.arg(user),
                                       u"postgresql://%1:secret@localhost:0/postgres"_s.arg(user),
                                       u"postgresql://%1:secret@localhost:abc/postgres"_s.arg(user)}) {
            const auto [code, said, error] = runImport({itemFile, lineFile, address});
            QCOMPARE(code, 1);
            QVERIFY2(error.startsWith(u"1005 "_s) && !error.contains(u"secret"_s) &&
                         (error.contains(u"cannot be read"_s) ||
                          error.contains(u"is not a number from 1 to 65535"_s)),
                     qPrintable(address + u" -> "_s + error));
        }
        QCOMPARE(tablesOnServer(), QStringLiteral("false|false"));
        // The same address without a password works, and is shown as rebuilt.
        const auto [code, said, error] = runImport(
            {itemFile, lineFile, u" postgresql://%1@/postgres?host=%2"_s.arg(user, socket)});
        QVERIFY2(code == 0, qPrintable(error));
        QVERIFY2(said.startsWith(u"postgresql://%1@/postgres?host="_s.arg(user)), qPrintable(said));
    }

    void cancelHalfWayWritesNothing() {
        QByteArray itemBytes, lineBytes;
        for (int i = 0; i < 5000; ++i) {
            itemBytes += "ITEM-" + QByteArray::number(i) + ",Part,EA\n";
            lineBytes += "TOP,ITEM-" + QByteArray::number(i) + ",1,\n";
        }
        const QString itemFile = items(itemBytes), lineFile = lines(lineBytes);
        // Past the reading, while rows are going to the server.
        const auto cancelLate = [](qint64 done, qint64 total) { return done < total * 3 / 4; };
        QCOMPARE(
            errorOf([&] { import::importCsv(itemFile, lineFile, uri(), cancelLate); }).number(),
            int(store::ImportCancelled));
        QCOMPARE(tablesOnServer(), QStringLiteral("false|false"));

        store::PgImportWriter::createTables(uri());
        QCOMPARE(errorOf([&] {
                     import::importCsvInto(itemFile, lineFile, uri(), cancelLate);
                 }).number(),
                 int(store::ImportCancelled));
        QCOMPARE(serverRows(QStringLiteral("SELECT (SELECT count(*) FROM itemmaster) + "
                                           "(SELECT count(*) FROM bomdetail)")),
                 QStringList{"0"});
    }
};

QTEST_GUILESS_MAIN(ImportServerTest)
#include "import_server_test.moc"
