#include "info/InfoWindows.h"
#include "shell/database/DatabaseChoice.h"
#include "shell/window/BomTreeView.h"
#include "shell/window/BomWindow.h"
#include "shell/window/ItemList.h"
#include "store/StoreError.h"
#include "support/ScriptedDesktop.h"
#include "support/TestDatabase.h"
#include "tree/bill/BomTreeModel.h"

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QMenu>
#include <QPointer>
#include <QProcess>
#include <QRegularExpression>
#include <QDir>
#include <QSplitter>
#include <QTest>
#include <QTextBrowser>

#include <memory>
#include <tuple>

#include <sys/stat.h>

using shell::BomWindow;
using namespace Qt::StringLiterals;

class StartupTest : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> m_dir;
    ScriptedDesktop m_desktop;
    std::unique_ptr<BomWindow> m_window;
    QString m_database;

    QString workdir() const { return m_dir->filePath(QStringLiteral("workdir.txt")); }
    QString settingsFile() const { return m_dir->filePath(QStringLiteral("settings.ini")); }
    BomWindow& window() {
        if (!m_window)
            m_window = std::make_unique<BomWindow>(m_desktop, m_dir->path(), settingsFile());
        return *m_window;
    }
    shell::ItemList& list() { return *window().findChild<shell::ItemList*>(QStringLiteral("List1")); }
    QString status() {
        return window().findChild<QLabel*>(QStringLiteral("StatusPanel1"))->text();
    }
    QAction* action(const char* name) {
        return window().findChild<QAction*>(QLatin1StringView(name));
    }

private Q_SLOTS:
    void init() {
        m_dir = std::make_unique<QTemporaryDir>();
        m_desktop = ScriptedDesktop();
        m_database = m_dir->filePath(QStringLiteral("parts.mdb"));
        // Stored out of key order: the list must show key order.
        writeDatabase(m_database,
                      {{QStringLiteral("WIDGET-9"), QStringLiteral("Widget"), {}},
                       {QStringLiteral("ASM-1"), QStringLiteral("Assembly"), {}},
                       {QStringLiteral("bolt-3"), {}, {}}},
                      {{"ASM-1", "bolt-3"}, {"ASM-1", "WIDGET-9"}});
    }
    void cleanup() {
        m_window.reset();
        m_dir.reset();
    }

    void firstStartAsksAndRemembers() {
        m_desktop.fileAnswers = {m_database};
        window().start();
        QCOMPARE(m_desktop.asked.size(), 1);
        QCOMPARE(m_desktop.asked.first().kind, QStringLiteral("file"));
        QCOMPARE(m_desktop.asked.first().title, QStringLiteral("Select Database File"));
        QCOMPARE(readAll(workdir()), m_database.toUtf8() + "\r\n");
        QCOMPARE(list().items(), (QStringList{"ASM-1", "bolt-3", "WIDGET-9"}));
        QCOMPARE(status(), m_database);
        QCOMPARE(m_desktop.busyDepth, 0);
        QCOMPARE(m_desktop.maxBusyDepth, 1);
    }

    void aDatabaseGivenAtStartIsOpenedAndRemembered() {
        writeFile(workdir(), "/old/one.mdb\r\n");
        window().start(m_database);
        QCOMPARE(m_desktop.asked.size(), 0);
        QCOMPARE(list().items(), (QStringList{"ASM-1", "bolt-3", "WIDGET-9"}));
        QCOMPARE(readAll(workdir()), m_database.toUtf8() + "\r\n");
    }

    void rememberedPath_data() {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<bool>("asks");
        QTest::newRow("several lines, CR LF") << QByteArray("@DB@\r\n/old/one.mdb\r\n") << false;
        QTest::newRow("LF, no final newline") << QByteArray("@DB@\n/old/one.mdb") << false;
        QTest::newRow("blank line after the path") << QByteArray("@DB@\r\n\r\n") << false;
        QTest::newRow("blank lines before the path") << QByteArray("\n \r\n@DB@\r\n") << false;
        QTest::newRow("blank lines only") << QByteArray("\r\n\r\n") << true;
        QTest::newRow("empty file") << QByteArray() << true;
    }
    void rememberedPath() {
        QFETCH(QByteArray, content);
        QFETCH(bool, asks);
        writeFile(workdir(), content.replace("@DB@", m_database.toUtf8()));
        window().start();
        QCOMPARE(m_desktop.asked.size(), asks ? 1 : 0);
        // Cancelled when asked: nothing is chosen and the list stays empty, silently.
        QCOMPARE(list().items().size(), asks ? 0 : 3);
        QCOMPARE(readAll(workdir()), content);
    }

    void aDatabaseGivenAtStartThatCannotBeOpenedIsReportedNotRemembered_data() {
        QTest::addColumn<QString>("given");
        QTest::addColumn<int>("number");
        QTest::newRow("missing file") << u"--help"_s << int(store::FileNotFound);
        QTest::newRow("empty") << QString() << int(store::NoDatabaseChosen);
        QTest::newRow("folder") << u"."_s << int(store::CannotOpen);
        QTest::newRow("text file") << u"notes.txt"_s << int(store::NotADatabase);
        QTest::newRow("address that cannot be read")
            << u"postgresql:/me:secret@host/db"_s << int(store::CannotOpen);
        QTest::newRow("port 0") << u"postgresql://me:secret@host:0/db"_s << int(store::CannotOpen);
    }
    void aDatabaseGivenAtStartThatCannotBeOpenedIsReportedNotRemembered() {
        QFETCH(QString, given);
        QFETCH(int, number);
        writeFile(m_dir->filePath(u"notes.txt"_s), "shopping list\n");
        writeFile(workdir(), m_database.toUtf8() + "\r\n");
        const QString location = given.isEmpty() || given.startsWith(u"postgres"_s)
                                     ? given
                                     : QDir(m_dir->path()).absoluteFilePath(given);
        window().start(location);
        const QStringList said = m_desktop.messageTexts();
        QCOMPARE(said.size(), 1);
        QVERIFY2(said[0].startsWith(QString::number(number) + u' '), qPrintable(said[0]));
        QVERIFY2(!said[0].contains(u"secret"_s), qPrintable(said[0]));
        // The database chosen last opens instead, and stays the one remembered.
        QCOMPARE(readAll(workdir()), m_database.toUtf8() + "\r\n");
        QCOMPARE(list().items().size(), 3);
        QCOMPARE(status(), m_database);
        QStringList recent;
        for (QAction* a : window().findChild<QMenu*>(u"mnuRecent"_s)->actions())
            recent.append(a->data().toString());
        QCOMPARE(recent, QStringList{m_database});
    }

    void openingAnotherDatabaseClearsTheIdAndTheFilter() {
        writeFile(workdir(), m_database.toUtf8() + "\r\n");
        window().start();
        auto* find = window().findChild<QLineEdit*>(u"FindItem"_s);
        auto* Text1 = window().findChild<QLineEdit*>(u"Text1"_s);
        Text1->setText(u"ASM-1"_s);
        QTest::keyClick(Text1, Qt::Key_Return);
        QCOMPARE(window().treeModel().rowCount(), 2);
        find->setText(u"bolt"_s);
        const QString other = m_dir->filePath(u"other.db"_s);
        QVERIFY(QFile::copy(m_database, other));
        m_desktop.fileAnswers = {other};
        action("mnuOpen")->trigger();
        QCOMPARE(window().treeModel().rowCount(), 0);
        QCOMPARE(Text1->text(), QString());
        QCOMPARE(find->text(), QString());
        QCOMPARE(list().items().size(), 3);
    }

    void commandLineOptionsNeedNoWindow() {
        const auto run = [](const QStringList& arguments) {
            QProcess editor;
            QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
            // No display at all: --help and the refusals must not need one.
            environment.insert(u"QT_QPA_PLATFORM"_s, u"xcb"_s);
            environment.remove(u"DISPLAY"_s);
            environment.remove(u"WAYLAND_DISPLAY"_s);
            editor.setProcessEnvironment(environment);
            editor.start(QStringLiteral(BOM_EDITOR_PROGRAM), arguments);
            editor.waitForFinished(30000);
            return std::make_tuple(editor.exitCode(), QString::fromUtf8(editor.readAllStandardOutput()),
                                   QString::fromUtf8(editor.readAllStandardError()));
        };
        for (const QString& help : {u"--help"_s, u"-h"_s}) {
            const auto [code, out, err] = run({help});
            QCOMPARE(code, 0);
            QVERIFY2(
                out.startsWith(
                    u"Usage: bom-editor [--help] [--version] [--lang LANGUAGE] [DATABASE]\n"_s),
                qPrintable(out));
        }
        // --lang is the editor's own option, with its value; without one it is refused.
        const auto [code, out, err] = run({u"--lang"_s, u"de"_s, u"--version"_s});
        QCOMPARE(code, 0);
        QVERIFY2(QRegularExpression(u"^bom-editor \\d+\\.\\d+"_s).match(out).hasMatch(), qPrintable(out));
        for (const QStringList& wrong :
             {QStringList{u"-"_s}, QStringList{u"--bogus"_s}, QStringList{u"a.db"_s, u"b.db"_s},
              QStringList{u"--lang"_s}}) {
            const auto [code, out, err] = run(wrong);
            QCOMPARE(code, 2);
            QVERIFY2(
                err.endsWith(
                    u"Usage: bom-editor [--help] [--version] [--lang LANGUAGE] [DATABASE]\n"_s),
                qPrintable(err));
        }
    }

    void rememberedFileMissingIsSilent() {
        writeFile(workdir(), m_dir->filePath(QStringLiteral("gone.mdb")).toUtf8() + "\r\n");
        window().start();
        QVERIFY(m_desktop.asked.isEmpty());
        QVERIFY(list().items().isEmpty());
        QCOMPARE(status(), QStringLiteral("...Loading Item Master file..."));
        QCOMPARE(m_desktop.busyDepth, 0);
        QVERIFY(!QFile::exists(m_dir->filePath(QStringLiteral("gone.mdb"))));
    }

    void rememberedFileThatIsAFifoDoesNotHang() {
        // Opening a FIFO for reading waits for a writer that never comes.
        QCOMPARE(mkfifo(QFile::encodeName(workdir()).constData(), 0600), 0);
        m_desktop.fileAnswers = {m_database};
        window().start();
        QCOMPARE(m_desktop.asked.size(), 1);
        QCOMPARE(list().items().size(), 3);
        QCOMPARE(readAll(workdir()), m_database.toUtf8() + "\r\n");
    }

    void unwritableFolderStartsAsIfEmpty() {
        m_window = std::make_unique<BomWindow>(m_desktop, m_dir->filePath(QStringLiteral("no/such/folder")), settingsFile());
        m_desktop.fileAnswers = {m_database};
        window().start();
        QCOMPARE(m_desktop.asked.size(), 1);
        QCOMPARE(list().items().size(), 3);
        QCOMPARE(window().databaseChoice().databasePath(), m_database);
    }

    void openDatabaseThenCancelReloads() {
        writeFile(workdir(), m_database.toUtf8() + "\r\n");
        window().start();
        execOn(m_database, {QStringLiteral("INSERT INTO ItemMaster VALUES ('NEW-1', NULL, NULL)")});
        action("mnuOpen")->trigger();
        QCOMPARE(m_desktop.asked.size(), 1);
        QCOMPARE(list().items(), (QStringList{"ASM-1", "bolt-3", "NEW-1", "WIDGET-9"}));
        QCOMPARE(readAll(workdir()), m_database.toUtf8() + "\r\n");
        QVERIFY(m_desktop.messages().isEmpty());
    }

    void openDatabaseOnAFileThatIsNoDatabase() {
        writeFile(workdir(), m_database.toUtf8() + "\r\n");
        window().start();
        const QString notes = m_dir->filePath(QStringLiteral("notes.txt"));
        writeFile(notes, QByteArray("shopping list\n").repeated(100));
        m_desktop.fileAnswers = {notes};
        window().findChild<QPushButton*>(QStringLiteral("cmdOpenDatabase"))->click();
        QCOMPARE(m_desktop.messages().size(), 1);
        const auto message = m_desktop.messages().first();
        QCOMPARE(message.title, QStringLiteral("Fabrilux Bill of Material "));
        QCOMPARE(message.style, desktop::MessageStyle(desktop::OkOnly));
        QVERIFY2(message.text.startsWith(QString::number(store::NotADatabase) + u' '),
                 qPrintable(message.text));
        QVERIFY(list().items().isEmpty());
        QCOMPARE(status(), QStringLiteral("...Loading Item Master file..."));
        // Remembered before the reload, so the next start tries the same file.
        QCOMPARE(readAll(workdir()), notes.toUtf8() + "\r\n");
    }

    void openDatabaseWithNothingChosenReportsIt() {
        window().start(); // cancelled at start-up
        action("mnuOpen")->trigger(); // cancelled again
        QCOMPARE(m_desktop.messageTexts().size(), 1);
        QVERIFY(m_desktop.messageTexts().first().startsWith(QString::number(store::NoDatabaseChosen)));
    }

    void doubleClickLoadsTheItem() {
        writeFile(workdir(), m_database.toUtf8() + "\r\n");
        window().start();
        auto* Text1 = window().findChild<QLineEdit*>(QStringLiteral("Text1"));
        Text1->setText(QStringLiteral("something else"));
        QAbstractItemView& view = list();
        const QModelIndex line = view.model()->index(0, 0);
        view.setCurrentIndex(line);
        QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, view.visualRect(line).center());
        QTest::mouseDClick(view.viewport(), Qt::LeftButton, {}, view.visualRect(line).center());
        QCOMPARE(Text1->text(), QStringLiteral("ASM-1"));
        QCOMPARE(QApplication::focusWidget(), Text1);
        // The Enter is queued: the tree loads once events run.
        QTRY_COMPARE(window().treeModel().rowCount(), 2);
        QCOMPARE(window().treeModel().topAssembly(), QStringLiteral("ASM-1"));
    }

    void initialLayout() {
        window().start();
        QCOMPARE(window().windowTitle(), QStringLiteral("Bill of Material Structural Viewer/Editor"));
        QCOMPARE(QApplication::focusWidget(), window().findChild<QWidget*>(QStringLiteral("TreeView1")));
        for (const char* field : {"Label7", "Label8", "Label9", "Label10"})
            QVERIFY(window().findChild<QLabel*>(QLatin1StringView(field))->text().isEmpty());
        QCOMPARE(window().findChild<QGroupBox*>(QStringLiteral("SSPanel1"))->title(),
                 QStringLiteral("Bill of Material Statisticts"));
        // Tab follows the screen: Item ID, tree, the list's find field and the list, then the
        // buttons from the top.
        QStringList order;
        QWidget* w = window().findChild<QWidget*>(QStringLiteral("Text1"));
        for (int i = 0; i < 8; ++i, w = w->nextInFocusChain()) {
            while (w->focusPolicy() == Qt::NoFocus || !w->isVisible() || w->objectName().isEmpty() ||
                   w->objectName().startsWith(u"qt_"))
                w = w->nextInFocusChain();
            order.append(w->objectName());
        }
        QCOMPARE(order, (QStringList{"Text1", "TreeView1", "FindItem", "List1", "cmdOpenDatabase",
                                     "cmdExpand", "cmdCollapse", "cmdExit"}));
    }

    void windowRemembersItsLayoutAndRecentDatabases() {
        writeFile(workdir(), m_database.toUtf8() + "\r\n");
        window().start();
        QCOMPARE(action("mnuOpen")->shortcut(), QKeySequence(QKeySequence::Open));
        QCOMPARE(action("mnuOperation")->shortcut(), QKeySequence(QKeySequence::HelpContents));
        // Everything fits a small laptop screen.
        QVERIFY(window().minimumSizeHint().width() <= 1366);
        QVERIFY(window().minimumSizeHint().height() <= 700);

        // Recent databases: the newest first, each once, five at most.
        QStringList files;
        for (int i = 0; i < 7; ++i) {
            files.append(m_dir->filePath(QStringLiteral("copy%1.db").arg(i)));
            QFile::copy(m_database, files.last());
            m_desktop.fileAnswers = {files.last()};
            action("mnuOpen")->trigger();
        }
        m_desktop.fileAnswers = {files.at(4)};
        action("mnuOpen")->trigger();
        auto* recent = window().findChild<QMenu*>(QStringLiteral("mnuRecent"));
        QStringList shown;
        for (QAction* a : recent->actions())
            shown.append(a->data().toString());
        QCOMPARE(shown, (QStringList{files.at(4), files.at(6), files.at(5), files.at(3), files.at(2)}));
        recent->actions().at(3)->trigger(); // opens without asking
        QCOMPARE(window().databaseChoice().databasePath(), files.at(3));
        QCOMPARE(list().items().size(), 3);
        QCOMPARE(readAll(workdir()), files.at(3).toUtf8() + "\r\n");

        // Size and splitter survive the window.
        window().resize(900, 650);
        auto* splitter = window().findChild<QSplitter*>(QStringLiteral("splitter"));
        splitter->setSizes({300, 560});
        const QList<int> sizes = splitter->sizes();
        window().close();
        m_window.reset();
        window().start();
        QCOMPARE(window().size(), QSize(900, 650));
        QCOMPARE(window().findChild<QSplitter*>(QStringLiteral("splitter"))->sizes(), sizes);
        QCOMPARE(window().findChild<QMenu*>(QStringLiteral("mnuRecent"))->actions().size(), 5);
    }

    void buttonsDoWhatTheirMenuItemsDo() {
        writeFile(workdir(), m_database.toUtf8() + "\r\n");
        window().start();
        auto* Text1 = window().findChild<QLineEdit*>(QStringLiteral("Text1"));
        auto* tree = window().findChild<shell::BomTreeView*>(QStringLiteral("TreeView1"));
        execOn(m_database, {QStringLiteral("INSERT INTO BomDetail VALUES ('bolt-3', 'NUT', 1, NULL)")});
        Text1->setText(QStringLiteral("ASM-1"));
        QTest::keyClick(Text1, Qt::Key_Return);
        const QModelIndex bolt = window().treeModel().index(0, 0);
        QCOMPARE(window().treeModel().text(bolt), QStringLiteral("bolt-3"));

        const auto press = [&](const char* name) {
            window().findChild<QPushButton*>(QLatin1StringView(name))->click();
        };
        press("cmdExpand");
        QVERIFY(tree->isExpanded(bolt));
        press("cmdCollapse");
        QVERIFY(!tree->isExpanded(bolt));
        action("mnuExpand")->trigger();
        QVERIFY(tree->isExpanded(bolt));
        action("mnuCollapse")->trigger();
        QVERIFY(!tree->isExpanded(bolt));

        QVERIFY(window().isVisible());
        press("cmdExit");
        QVERIFY(!window().isVisible());
        window().show();
        action("mnuExit")->trigger();
        QVERIFY(!window().isVisible());
    }

    void informationWindowsOpenOnce() {
        window().start();
        action("mnuOperation")->trigger();
        action("mnuOperation")->trigger();
        const auto notes = [] {
            int count = 0;
            for (QWidget* w : QApplication::topLevelWidgets())
                count += w->objectName() == QLatin1StringView("opernote") && w->isVisible();
            return count;
        };
        QCOMPARE(notes(), 1);
        QWidget* opernote = nullptr;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->objectName() == QLatin1StringView("opernote"))
                opernote = w;
        auto* text = opernote->findChild<QTextBrowser*>(QStringLiteral("RichTextBox1"));
        QVERIFY(text->isReadOnly());
        const QString plain = text->toPlainText();
        int at = 0;
        for (const char* heading : {"OPERATION NOTES", "I Hate Writing Real Help Files....",
                                    "Program Description", "What Happens At Startup"}) {
            const int found = plain.indexOf(QLatin1StringView(heading), at);
            QVERIFY2(found >= at, heading);
            at = found;
        }
        action("mnuAbout")->trigger();
        QVERIFY(info::aboutDocument().contains(QStringLiteral("Fabrilux Bill of Material Editor")));
        QWidget* about = nullptr;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->objectName() == QLatin1StringView("about") && w->isVisible())
                about = w;
        QVERIFY(about);
        QVERIFY(about->findChild<QTextBrowser*>(QStringLiteral("RichTextBox1"))
                    ->toPlainText()
                    .contains(QStringLiteral("Version 1.1")));
        // Esc closes it, as the Close button does.
        QPointer<QWidget> aboutWindow = about;
        QTest::keyClick(about, Qt::Key_Escape);
        QTRY_VERIFY(!aboutWindow);
        // The main window still answers while both are open.
        window().findChild<QLineEdit*>(QStringLiteral("Text1"))->setText(QStringLiteral("x"));
        opernote->close();
        QTRY_COMPARE(notes(), 0);
    }
};

QTEST_MAIN(StartupTest)
#include "startup_test.moc"
