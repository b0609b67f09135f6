// The editor on a PostgreSQL server: the address it builds and remembers, Connect to Server,
// the password prompt, and two editors on one server at once.

#include "desktop/Desktop.h"
#include "shell/window/BomTreeView.h"
#include "shell/window/ItemList.h"
#include "store/PasswordCache.h"
#include "store/ServerAddress.h"
#include "store/Store.h"
#include "store/StoreError.h"
#include "store/postgres/PgImportWriter.h"
#include "store/postgres/PgStore.h"
#include "support/BackendSuite.h"
#include "support/TreeCompare.h"
#include "support/WindowFixture.h"
#include "tree/bill/BomTreeModel.h"

#include <QAction>
#include <QCoreApplication>
#include <QDialog>
#include <QFile>
#include <QLabel>
#include <QMenu>
#include <QSqlDatabase>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

#include <functional>

using namespace Qt::StringLiterals;
using store::ServerAddress;

namespace {

const std::vector<ItemRow> Items{{"TOP", "Top assembly", "EA"},
                                 {"SUB", "Sub-assembly", "EA"},
                                 {"BOLT", "Bolt, \"M6\"", "PC"},
                                 {"NUT", {}, "PC"}};
const std::vector<Line> Lines{{"TOP", "SUB", 2}, {"SUB", "BOLT", 4}, {"TOP", "BOLT", 1}};

QAction* action(WindowFixture& f, const char* name) {
    return f.window().findChild<QAction*>(QLatin1StringView(name));
}

QString fileText(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

QStringList listed(WindowFixture& f) { return f.list().items(); }

} // namespace

class ServerWindowTest : public ServerSuite {
    Q_OBJECT

    /// The Connect to Server answers that reach this test's server as `user`.
    QStringList fields(const QString& user, const QString& database = QStringLiteral("postgres")) {
        return {m_server.socketFolder(), QString(), database, user};
    }

private Q_SLOTS:
    void initTestCase() {
        // A password typed in another test run must not count here.
        qunsetenv("PGPASSWORD");
    }

    void init() {
        const QByteArray name = QTest::currentTestFunction();
        if (name != "addressesReadBackAsTyped" &&
            name != "passwordsLeaveAddressesWhateverTheirForm" &&
            name != "addressesThatCannotBeReadAreNeverShown")
            needServer();
    }

    void addressesReadBackAsTyped_data() {
        QTest::addColumn<ServerAddress>("address");
        QTest::newRow("host, port, user") << ServerAddress{"db.example", "5433", "bom", "alice"};
        QTest::newRow("this computer") << ServerAddress{"", "", "bom", ""};
        QTest::newRow("socket folder with odd characters")
            << ServerAddress{"/tmp/pg sock&x=1#", "6543", "bom", "bob"};
        QTest::newRow("odd user and database")
            << ServerAddress{"", "", "Stücklisten/2026?#%", "o'brien@plant:1"};
    }
    void addressesReadBackAsTyped() {
        QFETCH(ServerAddress, address);
        const QString uri = address.uri();
        QVERIFY2(store::isServerAddress(uri), qPrintable(uri));
        QCOMPARE(ServerAddress::fromUri(uri), std::optional<ServerAddress>(address));
    }

    void refusesAddressesThatCannotBeRight() {
        for (const QString& port : {u"abc"_s, u"0"_s, u"65536"_s}) {
            try {
                (void)ServerAddress{"", port, "bom", ""}.uri();
                QFAIL(qPrintable(u"port "_s + port + u" accepted"_s));
            } catch (const store::StoreError& error) {
                QCOMPARE(error.number(), int(store::CannotOpen));
                QVERIFY2(error.description().contains(port), qPrintable(error.description()));
            }
        }
        QVERIFY_THROWS_EXCEPTION(store::StoreError, ServerAddress({"", "", "  ", ""}).uri());
        // Paths stay paths, whatever they hold.
        QVERIFY(!store::isServerAddress(u"/data/postgresql://x.db"_s));
        QVERIFY(!ServerAddress::fromUri(u"/data/bom.db"_s));
        QVERIFY(store::isServerAddress(u"POSTGRES://host/db"_s));

        // Paths stay paths, even with an '=' in them.
        QCOMPARE(store::withoutPassword(u"/data/me:secret@plant.db"_s), u"/data/me:secret@plant.db"_s);
        QVERIFY(!store::looksLikeServerAddress(u"/data/a=b.db"_s));
        QVERIFY(store::looksLikeServerAddress(u"host=/run/postgresql dbname=bom"_s));
    }

    void passwordsLeaveAddressesWhateverTheirForm_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("cleaned");
        QTest::addColumn<QString>("password"); // the one libpq would use
        QTest::newRow("after the user") << u"postgresql://me:secret@host:5/db"_s
                                        << u"postgresql://me@host:5/db"_s << u"secret"_s;
        QTest::newRow("parameter, encoded") << u"postgresql://host/db?sslmode=require&password=x%26secret"_s
                                            << u"postgresql://host/db?sslmode=require"_s << u"x&secret"_s;
        QTest::newRow("parameter between others")
            << u"postgresql:///db?host=/tmp/sock&password=secret&sslmode=disable"_s
            << u"postgresql:///db?host=/tmp/sock&sslmode=disable"_s << u"secret"_s;
        QTest::newRow("two parameters") << u"postgresql://h/db?password=first&password=secret"_s
                                        << u"postgresql://h/db"_s << u"secret"_s;
        QTest::newRow("both places") << u"postgresql://me:first@h/db?password=secret"_s
                                     << u"postgresql://me@h/db"_s << u"secret"_s;
        QTest::newRow("percent-encoded key") << u"postgresql://h/db?pass%77ord=secret"_s
                                             << u"postgresql://h/db"_s << u"secret"_s;
        QTest::newRow("scheme in capitals, blanks around")
            << u"  POSTGRES://me:secret@h/db \t"_s << u"postgresql://me@h/db"_s << u"secret"_s;
        QTest::newRow("key=value pairs") << u"host=/tmp/sock dbname=bom password='se cret'"_s
                                         << u"dbname=bom host=/tmp/sock"_s << u"se cret"_s;
        QTest::newRow("a service, a value in quotes")
            << u"service=plant application_name='my app' password=secret"_s
            << u"service=plant application_name='my app'"_s << u"secret"_s;
        QTest::newRow("no password") << u"postgresql://o%27brien@db.example:5433/St%C3%BCck"_s
                                     << u"postgresql://o%27brien@db.example:5433/St%C3%BCck"_s
                                     << QString();
    }
    void passwordsLeaveAddressesWhateverTheirForm() {
        QFETCH(QString, typed);
        QFETCH(QString, cleaned);
        QFETCH(QString, password);
        QCOMPARE(store::withoutPassword(typed), cleaned);
        const store::ParsedServerAddress parsed = store::parseServerAddress(typed);
        QCOMPARE(parsed.shown, cleaned);
        QCOMPARE(parsed.password, password);
        // The cleaned address means what was typed, less the password, and reads back as itself.
        QCOMPARE(store::parseServerAddress(cleaned).fields, parsed.fields);
        QCOMPARE(store::withoutPassword(cleaned), cleaned);
        QCOMPARE(store::withPasswordInMemory(typed), cleaned);
        QCOMPARE(store::serverPassword(cleaned),
                 password.isEmpty() ? std::nullopt : std::optional<QString>(password));
        store::useServerPassword(cleaned, {});
    }

    void addressesThatCannotBeReadAreNeverShown_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("says");
        QTest::newRow("mistyped scheme") << u"postgresql:/me:secret@host/db"_s << u"cannot be read"_s;
        QTest::newRow("no scheme slashes") << u"postgres:me:secret@host/db"_s << u"cannot be read"_s;
        QTest::newRow("password holding '/'") << u"postgresql://me:p@ss#w/rd?@secret:5/db"_s
                                              << u"cannot be read"_s;
        QTest::newRow("port too big") << u"postgresql://me:secret@h:99999/db"_s
                                      << u"the port '99999' is not a number from 1 to 65535"_s;
        QTest::newRow("port not a number") << u"postgresql://h:abc/db?password=secret"_s
                                           << u"the port 'abc' is not a number from 1 to 65535"_s;
        QTest::newRow("port 0") << u"postgresql://h:0/db"_s
                                << u"the port '0' is not a number from 1 to 65535"_s;
        QTest::newRow("port as a parameter") << u"postgresql:///db?host=/tmp&port=70000"_s
                                             << u"the port '70000' is not"_s;
        QTest::newRow("key=value libpq cannot read") << u"service=plant pasword=secret"_s
                                                     << u"cannot be read"_s;
    }
    void addressesThatCannotBeReadAreNeverShown() {
        QFETCH(QString, typed);
        QFETCH(QString, says);
        for (const auto& refuse : std::initializer_list<std::function<void()>>{
                 [&] { (void)store::parseServerAddress(typed); },
                 [&] { (void)store::withPasswordInMemory(typed); },
                 [&] { store::PgStore opened(typed); }}) {
            try {
                refuse();
                QFAIL("taken");
            } catch (const store::StoreError& error) {
                QCOMPARE(error.number(), int(store::CannotOpen));
                QVERIFY2(error.description().contains(says), qPrintable(error.message()));
                QVERIFY2(!error.message().contains(u"secret"_s), qPrintable(error.message()));
            }
        }
        QVERIFY(!store::withoutPassword(typed).contains(u"secret"_s));
        QVERIFY(!ServerAddress::fromUri(typed));
    }

    void aDatabaseWithAnOddNameOpensFromTheAddressBuilt() {
        const QString name = QStringLiteral("Stücklisten/2026?#% 'x'");
        execOnServer(m_server, {QStringLiteral("CREATE DATABASE \"%1\"").arg(name)});
        const QString uri = ServerAddress{m_server.socketFolder(), "", name, m_server.user()}.uri();
        store::PgImportWriter::createTables(uri);
        QVERIFY(store::openStore(uri)->itemLines().empty());
    }

    void connectToServerOpensItsItemsAndRemembersOnlyTheAddress() {
        StoreBackend(StoreBackend::Postgres, {}, &m_server).write(Items, Lines);
        WindowFixture f({{"FILE-ONLY", {}, {}}}, {});
        QCOMPARE(listed(f), QStringList{"FILE-ONLY"});
        f.load(QStringLiteral("FILE-ONLY"));

        f.desktop.formAnswers = {fields(m_server.user())};
        action(f, "mnuConnect")->trigger();
        const QString uri = ServerAddress{m_server.socketFolder(), "", "postgres", m_server.user()}.uri();
        QCOMPARE(listed(f), (QStringList{"BOLT", "NUT", "SUB", "TOP"}));
        QCOMPARE(f.status(), uri);
        QCOMPARE(fileText(f.folder() + u"/workdir.txt"_s), uri + u"\r\n"_s);
        const auto* recent = f.window().findChild<QMenu*>(u"mnuRecent"_s);
        QCOMPARE(recent->actions().value(0)->data().toString(), uri);
        // The file's tree belongs to the file.
        QCOMPARE(f.model().rowCount(), 0);
        QCOMPARE(f.desktop.messageTexts(), QStringList());

        f.load(QStringLiteral("top"));
        QCOMPARE(f.outline(), QStringLiteral("BOLT SUB[BOLT]"));
        QCOMPARE(f.label("Label10").text(), QStringLiteral("Top assembly"));
        f.database = uri;
        QCOMPARE(differenceFromFreshLoad(f), QString());

        // A second editor on the same server, started from the remembered address.
        WindowFixture other(uri);
        QCOMPARE(listed(other), (QStringList{"BOLT", "NUT", "SUB", "TOP"}));
        other.load(QStringLiteral("SUB"));

        // This editor adds NUT under SUB: every SUB in the tree shows it.
        f.desktop.inputAnswers = {QStringLiteral("3")};
        f.drop(QStringLiteral("NUT"), f.node(QStringLiteral("SUB")));
        QCOMPARE(f.outline(), QStringLiteral("BOLT SUB[BOLT NUT]"));
        QCOMPARE(differenceFromFreshLoad(f), QString());
        // The other editor's drop of TOP under NUT would now close a cycle through the server.
        other.load(QStringLiteral("NUT"));
        other.desktop.messageAnswers = {desktop::ResultYes};
        other.desktop.inputAnswers = {QStringLiteral("1")};
        other.drop(QStringLiteral("TOP"), {});
        QVERIFY2(other.desktop.messageTexts().join(u'|').contains(u"1031"_s),
                 qPrintable(other.desktop.messageTexts().join(u'|')));
        QCOMPARE(StoreBackend(StoreBackend::Postgres, {}, &m_server).lines(),
                 (QStringList{"SUB>BOLT=4", "SUB>NUT=3", "TOP>BOLT=1", "TOP>SUB=2"}));

        // Delete and its undo go to the server as well.
        f.pressDelete(f.node(QStringLiteral("SUB/NUT")));
        QCOMPARE(f.outline(), QStringLiteral("BOLT SUB[BOLT]"));
        action(f, "mnuUndo")->trigger();
        QCOMPARE(f.outline(), QStringLiteral("BOLT SUB[BOLT NUT]"));
        QCOMPARE(differenceFromFreshLoad(f), QString());
    }

    void csvImportIntoTheServerAddsEveryRowForEveryEditor() {
        StoreBackend(StoreBackend::Postgres, {}, &m_server).write(Items, Lines);
        const QString uri = m_server.uri();
        WindowFixture f(uri);
        WindowFixture other(uri);
        f.load(QStringLiteral("SUB"));
        QTemporaryDir dir;
        const QString items = dir.filePath(u"items.csv"_s);
        const QString lines = dir.filePath(u"lines.csv"_s);
        writeFile(items, "ItemID,ItemDesc,ItemUom\r\nWASHER,\"Washer, M6\",PC\r\n");
        writeFile(lines, "BomID,BomComp,bomQtyReq,StartDate\r\nsub,WASHER,8,2026-12-08\r\n");
        f.desktop.fileAnswers = {items, lines};
        f.desktop.messageAnswers = {desktop::ResultYes};
        f.window().findChild<QAction*>(u"mnuImportCsv"_s)->trigger();
        // The question names the server, not a file.
        const QString question = f.desktop.messageTexts().value(0);
        QVERIFY2(question.contains(u"on the server "_s + uri), qPrintable(question));
        QCOMPARE(f.desktop.messageTexts().size(), 1);
        QCOMPARE(listed(f), (QStringList{"BOLT", "NUT", "SUB", "TOP", "WASHER"}));
        QCOMPARE(f.outline(), QStringLiteral("BOLT WASHER"));
        // The other editor sees the rows at its next load.
        other.load(QStringLiteral("sub"));
        QCOMPARE(other.outline(), QStringLiteral("BOLT WASHER"));
    }

    void anUnreachableServerIsANumberedMessageAndTheBoxComesBack() {
        WindowFixture f({{"FILE-ONLY", {}, {}}}, {});
        const QString file = f.database;
        const QStringList typed{u"/nonexistent-folder"_s, u"5432"_s, u"bom"_s, u"x"_s};
        f.desktop.formAnswers = {typed, QStringList{u""_s, u"port"_s, u"bom"_s, u""_s}};
        action(f, "mnuConnect")->trigger();
        const QStringList messages = f.desktop.messageTexts();
        QCOMPARE(messages.size(), 2);
        QVERIFY2(messages[0].startsWith(u"1005 "_s) && messages[0].contains(u"nonexistent"_s),
                 qPrintable(messages[0]));
        QVERIFY2(messages[1].startsWith(u"1005 "_s) && messages[1].contains(u"'port'"_s),
                 qPrintable(messages[1]));
        // Each time the box came back with what was typed; the third was cancelled.
        QCOMPARE(f.desktop.formsShown.size(), 3);
        QCOMPARE(f.desktop.formsShown[1][0].value, typed[0]);
        QCOMPARE(f.desktop.formsShown[1][2].value, typed[2]);
        QCOMPARE(f.desktop.formsShown[2][1].value, u"port"_s);
        QCOMPARE(fileText(f.folder() + u"/workdir.txt"_s), file + u"\r\n"_s);
        QCOMPARE(listed(f), QStringList{"FILE-ONLY"});
    }

    void anUnreachableRememberedServerIsSaidAtStartUp() {
        // A file that cannot be opened at start-up stays silent (the loading text says it); a
        // server that does not answer would leave a list that looks like an empty database.
        WindowFixture f(u"postgresql:///bom?host=/nonexistent-folder"_s);
        const QStringList messages = f.desktop.messageTexts();
        QCOMPARE(messages.size(), 1);
        QVERIFY2(messages[0].startsWith(u"1005 "_s) && messages[0].contains(u"nonexistent"_s),
                 qPrintable(messages[0]));
        QVERIFY(listed(f).isEmpty());
    }

    void aServiceOpensByItsNameAndIsRememberedAsTyped() {
        StoreBackend(StoreBackend::Postgres, {}, &m_server).write(Items, Lines);
        QTemporaryDir folder;
        QFile services(folder.filePath(u"pg_service.conf"_s));
        QVERIFY(services.open(QIODevice::WriteOnly));
        services.write(QStringLiteral("[plant]\nhost=%1\ndbname=postgres\nuser=%2\n")
                           .arg(m_server.socketFolder(), m_server.user())
                           .toUtf8());
        services.close();
        qputenv("PGSERVICEFILE", services.fileName().toUtf8());
        {
            WindowFixture f(u"service=plant"_s);
            QCOMPARE(listed(f), (QStringList{"BOLT", "NUT", "SUB", "TOP"}));
            QCOMPARE(f.status(), u"service=plant"_s);
            f.load(QStringLiteral("TOP"));
            QCOMPARE(f.outline(), QStringLiteral("BOLT SUB[BOLT]"));
            QCOMPARE(fileText(f.folder() + u"/workdir.txt"_s), u"service=plant\r\n"_s);
            f.window().close(); // writes the settings
            QVERIFY2(fileText(f.folder() + u"/settings.ini"_s).contains(u"service=plant"_s),
                     qPrintable(fileText(f.folder() + u"/settings.ini"_s)));
        }
        {
            // Connect to Server takes the whole address in its last field; a password typed
            // there is used, never shown or kept.
            WindowFixture f({{"FILE-ONLY", {}, {}}}, {});
            f.desktop.formAnswers = {QStringList{{}, {}, {}, {}, u" service=plant password=x"_s}};
            action(f, "mnuConnect")->trigger();
            QCOMPARE(f.desktop.formsShown.size(), 1);
            QCOMPARE(listed(f), (QStringList{"BOLT", "NUT", "SUB", "TOP"}));
            QCOMPARE(fileText(f.folder() + u"/workdir.txt"_s), u"service=plant\r\n"_s);
            QCOMPARE(f.status(), u"service=plant"_s);
            store::useServerPassword(u"service=plant"_s, {});
        }
        qunsetenv("PGSERVICEFILE");
    }

    void aPasswordIsAskedForKeptInMemoryAndNeverWritten() {
        StoreBackend(StoreBackend::Postgres, {}, &m_server).write(Items, Lines);
        const QString password = QStringLiteral("S3cret-Pa55word");
        execOnServer(m_server,
                     {QStringLiteral("DROP ROLE IF EXISTS clerk"),
                      QStringLiteral("CREATE ROLE clerk LOGIN PASSWORD '%1'").arg(password),
                      QStringLiteral("GRANT ALL ON itemmaster, bomdetail TO clerk")});
        // This user, and no other, must give a password on the socket.
        const QString hba = execOnServer(m_server, {QStringLiteral("SHOW hba_file")}).toString();
        QFile file(hba);
        QVERIFY2(file.open(QIODevice::ReadOnly), qPrintable(hba));
        const QByteArray rules = file.readAll();
        file.close();
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write("local all clerk scram-sha-256\n" + rules);
        file.close();
        execOnServer(m_server, {QStringLiteral("SELECT pg_reload_conf()")});
        const QString uri = ServerAddress{m_server.socketFolder(), "", "postgres", "clerk"}.uri();
        QTRY_VERIFY_WITH_TIMEOUT(
            [&] {
                try {
                    store::openStore(uri);
                } catch (const store::StoreError& error) {
                    return error.number() == store::PasswordNeeded;
                }
                return false;
            }(),
            5000);

        WindowFixture f({{"FILE-ONLY", {}, {}}}, {});
        // Cancel at the password: the server's own message, and the box again (cancelled).
        f.desktop.formAnswers = {fields(u"clerk"_s), std::nullopt};
        action(f, "mnuConnect")->trigger();
        QCOMPARE(f.desktop.messageTexts().size(), 1);
        QVERIFY2(f.desktop.messageTexts()[0].startsWith(u"1007 "_s),
                 qPrintable(f.desktop.messageTexts()[0]));
        QCOMPARE(listed(f), QStringList{"FILE-ONLY"});

        // A wrong password is asked for again; the right one opens the server.
        f.desktop.asked.clear();
        f.desktop.formsShown.clear();
        f.desktop.formAnswers = {fields(u"clerk"_s), QStringList{u"wrong"_s},
                                 QStringList{password}};
        action(f, "mnuConnect")->trigger();
        QCOMPARE(f.desktop.formsShown.size(), 3);
        QVERIFY(f.desktop.formsShown[1][0].secret);
        QCOMPARE(f.desktop.messageTexts(), QStringList());
        QCOMPARE(listed(f), (QStringList{"BOLT", "NUT", "SUB", "TOP"}));
        // Later operations use the password kept; no file holds it.
        f.load(QStringLiteral("TOP"));
        QCOMPARE(f.outline(), QStringLiteral("BOLT SUB[BOLT]"));
        QCOMPARE(fileText(f.folder() + u"/workdir.txt"_s), uri + u"\r\n"_s);

        // The password changed on the server between two edits, the editor's connections
        // ended: the next edit asks for the new one once and is written once, the tree kept.
        const QString changed = QStringLiteral("N3w-Pa55word");
        execOnServer(m_server,
                     {QStringLiteral("ALTER ROLE clerk PASSWORD '%1'").arg(changed),
                      QStringLiteral("SELECT count(pg_terminate_backend(pid)) FROM "
                                     "pg_stat_activity WHERE usename = 'clerk'")});
        f.desktop.formsShown.clear();
        f.desktop.asked.clear();
        f.desktop.formAnswers = {QStringList{changed}};
        f.desktop.inputAnswers = {u"3"_s};
        f.drop(u"NUT"_s, f.node(u"SUB"_s));
        QCOMPARE(f.desktop.formsShown.size(), 1);
        QVERIFY(f.desktop.formsShown[0][0].secret);
        QCOMPARE(f.desktop.messageTexts(), QStringList{u"Make Target Item A Parent?"_s});
        QCOMPARE(f.outline(), QStringLiteral("BOLT SUB[BOLT NUT]"));
        QCOMPARE(StoreBackend(StoreBackend::Postgres, {}, &m_server).lines(),
                 (QStringList{u"SUB>BOLT=4"_s, u"SUB>NUT=3"_s, u"TOP>BOLT=1"_s, u"TOP>SUB=2"_s}));
        QCOMPARE(store::serverPassword(uri), std::optional<QString>(changed));
        f.window().close(); // writes the settings
        const QString settings = fileText(f.folder() + u"/settings.ini"_s);
        QVERIFY2(settings.contains(u"clerk"_s), qPrintable(settings));
        QVERIFY(!settings.contains(password));
        store::useServerPassword(uri, {});

        // An address that holds the password (a command line's, say) is used, but neither
        // shown nor remembered with it.
        QUrl withPassword(uri);
        withPassword.setPassword(changed);
        WindowFixture started(withPassword.toString());
        QCOMPARE(listed(started), (QStringList{"BOLT", "NUT", "SUB", "TOP"}));
        QCOMPARE(started.status(), uri);
        QCOMPARE(fileText(started.folder() + u"/workdir.txt"_s), uri + u"\r\n"_s);
        QCOMPARE(started.desktop.formsShown.size(), 0);
        store::useServerPassword(uri, {});
    }

    void aStandbyIsBrowsedAndEveryEditRefusedBeforeItAsks() {
        StoreBackend(StoreBackend::Postgres, {}, &m_server).write(Items, Lines);
        PgServer standby;
        const QString failed = standby.startStandbyOf(m_server);
        QVERIFY2(failed.isEmpty(), qPrintable(failed));
        QTRY_COMPARE_WITH_TIMEOUT(componentCountAt(standby.uri(), u"TOP"_s), qsizetype(2), 10000);
        WindowFixture f(standby.uri());
        QCOMPARE(listed(f), (QStringList{"BOLT", "NUT", "SUB", "TOP"}));
        QTRY_VERIFY_WITH_TIMEOUT(f.status().contains(u"read-only standby: browse, no edits"_s),
                                 5000);
        f.load(u"TOP"_s);
        QCOMPARE(f.outline(), u"BOLT SUB[BOLT]"_s);
        f.click(f.node(u"SUB"_s));
        action(f, "mnuCopy")->trigger(); // a line that a paste would ask about
        // Every edit, with Yes and 3 ready for any question: the refusal is all that is said.
        const std::vector<std::pair<QString, std::function<void()>>> edits{
            {u"drop"_s, [&] { f.drop(u"NUT"_s, f.node(u"SUB"_s)); }},
            {u"Add Component"_s, [&] { action(f, "mnuAddComponent")->trigger(); }},
            {u"Delete"_s, [&] { f.pressDelete(f.node(u"SUB/BOLT"_s)); }},
            {u"quantity"_s,
             [&] {
                 f.model().setData(f.node(u"SUB"_s).siblingAtColumn(tree::QuantityColumn), u"5"_s);
                 QCoreApplication::processEvents();
             }},
            {u"Paste"_s, [&] { action(f, "mnuPaste")->trigger(); }},
            {u"Cut, Paste"_s,
             [&] {
                 action(f, "mnuCut")->trigger();
                 f.click(f.node(u"BOLT"_s));
                 action(f, "mnuPaste")->trigger();
             }},
            {u"Shift+drag"_s,
             [&] { Q_EMIT f.tree().nodeMoveDropped(f.node(u"SUB/BOLT"_s), f.node(u"BOLT"_s)); }},
            {u"Replace"_s, [&] { action(f, "mnuReplaceComponent")->trigger(); }},
            {u"Remove From Every Assembly"_s, [&] { action(f, "mnuRemoveEverywhere")->trigger(); }},
            {u"Copy Bill To"_s, [&] { action(f, "mnuCopyBill")->trigger(); }}};
        const QString refused = u"1052 The bill cannot be edited here: this server is a "
                                "read-only standby: browse, no edits."_s;
        for (const auto& [name, edit] : edits) {
            f.desktop.asked.clear();
            f.desktop.messageAnswers = {desktop::ResultYes};
            f.desktop.inputAnswers = {u"3"_s};
            f.desktop.dialogAnswers = {[](QDialog&) { return int(QDialog::Accepted); }};
            edit();
            QVERIFY2(f.desktop.asked.size() == 1 && f.desktop.asked[0].text == refused,
                     qPrintable(name + u": "_s + f.desktop.messageTexts().join(u" | "_s) +
                                u" | asked "_s + QString::number(f.desktop.asked.size())));
        }
        QCOMPARE(f.outline(), u"BOLT SUB[BOLT]"_s);
        // What the primary commits shows there within 5 s, by polling.
        execOnServer(m_server, {u"UPDATE bomdetail SET bomqtyreq = 7 WHERE bomid = 'SUB'"_s});
        QTRY_COMPARE_WITH_TIMEOUT(f.model().quantity(f.node(u"SUB/BOLT"_s)),
                                  std::optional<double>(7.0), 5000);
    }

    void anUndoIsRefusedWhereTheServerTurnedReadOnly() {
        StoreBackend(StoreBackend::Postgres, {}, &m_server).write(Items, Lines);
        WindowFixture f(m_server.uri());
        f.load(u"TOP"_s);
        f.desktop.messageAnswers = {desktop::ResultYes};
        f.desktop.inputAnswers = {u"3"_s};
        f.drop(u"NUT"_s, f.node(u"SUB"_s));
        QCOMPARE(f.outline(), u"BOLT SUB[BOLT NUT]"_s);
        // The server's transactions read-only from now on; the editor's next connection
        // finds it, and the undo is refused before it asks anything.
        execOnServer(m_server, {u"ALTER DATABASE postgres SET default_transaction_read_only = on"_s,
                                u"SELECT count(pg_terminate_backend(pid)) FROM pg_stat_activity"
                                " WHERE application_name LIKE '%fabrilux-bom-%'"_s});
        f.load(u"TOP"_s);
        f.desktop.asked.clear();
        action(f, "mnuUndo")->trigger();
        const QStringList said = f.desktop.messageTexts();
        execOnServer(m_server, {u"SET default_transaction_read_only = off"_s,
                                u"ALTER DATABASE postgres RESET default_transaction_read_only"_s});
        QCOMPARE(said, QStringList{u"1052 The bill cannot be edited here: this connection's "
                                   "transactions are read-only (default_transaction_read_only): "
                                   "browse, no edits."_s});
        QCOMPARE(f.outline(), u"BOLT SUB[BOLT NUT]"_s);
    }
};

QTEST_MAIN(ServerWindowTest)
#include "server_window_test.moc"
