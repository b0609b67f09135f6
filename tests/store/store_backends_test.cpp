// The store's operations, run for each store: every case runs once on an SQLite file and once
// on a throw-away PostgreSQL server, and both must give the same results and the same numbered
// errors.

#include "store/ItemKey.h"
#include "store/postgres/PgImportWriter.h"
#include "store/postgres/PgSession.h"
#include "store/postgres/PgStore.h"
#include "store/StoreError.h"
#include "support/BackendSuite.h"

#include <QRandomGenerator>
#include <QSet>
#include <QTest>

#include <atomic>
#include <cmath>
#include <latch>
#include <thread>

using store::StoreError;

class StoreBackendsTest : public BackendSuite {
    Q_OBJECT

public:
    StoreBackendsTest() : BackendSuite(QStringLiteral("store.db")) {}

private Q_SLOTS:
    void refusesADatabaseWithoutTheTables() {
        const StoreBackend db = backend();
        db.writeEmpty();
        const auto [number, text] = failureOf([&] { db.open(); });
        QCOMPARE(number, int(store::MissingTable));
        QVERIFY2(text.contains(QStringLiteral("ItemMaster")), qPrintable(text));
    }

    void readsItemsInKeyOrderAndSeeksWithoutRegardToCase() {
        const StoreBackend backend = this->backend();
        backend.write({{QStringLiteral("b-200"), QStringLiteral("Bracket"), QStringLiteral("EA")},
                       {QStringLiteral("A-100"), {}, {}},
                       {QStringLiteral("C 300 "), QString(), QStringLiteral("M")}},
                      {});
        const auto db = backend.open();
        QCOMPARE(itemIds(*db), (QStringList{"A-100", "b-200", "C 300 "}));
        const auto lines = db->itemLines();
        QCOMPARE(lines.size(), size_t(3));
        QCOMPARE(lines[1].description, std::optional<QString>(QStringLiteral("Bracket")));
        QVERIFY(!lines[0].description);

        const auto bracket = db->findItem(QStringLiteral("B-200"));
        QVERIFY(bracket);
        QCOMPARE(bracket->id, QStringLiteral("b-200"));
        QCOMPARE(bracket->description, std::optional<QString>(QStringLiteral("Bracket")));
        const auto nulls = db->findItem(QStringLiteral("a-100"));
        QVERIFY(nulls && !nulls->description && !nulls->unit);
        // Blanks are part of the key: the store does not trim.
        QVERIFY(!db->findItem(QStringLiteral("C 300")));
        QVERIFY(db->findItem(QStringLiteral("C 300 ")));
    }

    void foldsAsciiLettersOnlyAndSortsAsSqliteNocase() {
        // SQLite's NOCASE folds A-Z to a-z and then compares bytes: "[" and "_" sort before
        // the letters, "É" and "é" are two items, after every ASCII character.
        const StoreBackend backend = this->backend();
        std::vector<ItemRow> items;
        std::vector<Line> lines;
        for (const char* id : {"b", "é", "_", "Z", "É", "z1", "[", "A"}) {
            items.push_back({QString::fromUtf8(id), {}, {}});
            lines.push_back({QStringLiteral("top"), QString::fromUtf8(id)});
        }
        backend.write(items, lines);
        const auto db = backend.open();
        const QStringList order{"[", "_", "A", "b", "Z", "z1", "É", "é"};
        QCOMPARE(itemIds(*db), order);
        QCOMPARE(ids(db->componentsOfEach({QStringLiteral("TOP")}).front()), order);
        QCOMPARE(db->findItem(QStringLiteral("é"))->id, QStringLiteral("é"));
        QCOMPARE(db->findItem(QStringLiteral("z"))->id, QStringLiteral("Z"));
        QVERIFY(!db->findItem(QStringLiteral("e")));
        // Many at once, as one at a time: each in its place, once per time it is asked for.
        QStringList asked{"é", "z", "e", "É", "a", "Z", "[", "\"x'"};
        std::vector<std::optional<store::Item>> found = db->findItems(asked);
        QStringList spelled;
        for (size_t at = 0; at < found.size(); ++at)
            spelled.append(found[at] ? found[at]->id : QStringLiteral("-"));
        QCOMPARE(spelled, (QStringList{"é", "Z", "-", "É", "A", "Z", "[", "-"}));
    }

    void writesAndDeletesLinesWithAnyCharacters() {
        const StoreBackend backend = this->backend();
        // A bill is started only for an item of the Item Master, and lists items only.
        const QString odd = QStringLiteral("O'Brien \"Spezial\" Größe; DROP TABLE BomDetail;--?");
        backend.write({{QStringLiteral("ASM 1"), {}, {}}, {odd, {}, {}}, {QStringLiteral("Ä-1"), {}, {}}}, {});
        const QDateTime when(QDate(2026, 12, 8), QTime(9, 30, 15));
        {
            const auto db = backend.open();
            db->addLine(QStringLiteral("ASM 1"), odd, 2.5, when);
            db->addLine(QStringLiteral("ASM 1"), QStringLiteral("Ä-1"), 1, when);
            const auto [number, text] =
                failureOf([&] { db->addLine(QStringLiteral("asm 1"), odd, 7, when); });
            QCOMPARE(number, int(store::DuplicateLine));
            QCOMPARE(componentIds(*db, QStringLiteral("ASM 1")), (QStringList{odd, "Ä-1"}));
            const auto quantity = db->findQuantity(QStringLiteral("asm 1"), odd);
            QVERIFY(quantity && *quantity);
            QCOMPARE(**quantity, 2.5);
        }
        QCOMPARE(backend.startDate(QStringLiteral("ASM 1"), odd).toString(),
                 QStringLiteral("2026-12-08 09:30:15"));
        const auto db = backend.open();
        QVERIFY(deleteLine(*db, QStringLiteral("ASM 1"), odd));
        QVERIFY(!deleteLine(*db, QStringLiteral("ASM 1"), odd));
        QCOMPARE(backend.lines(), (QStringList{"ASM 1>Ä-1=1"}));
    }

    void batchedReadMatchesPerAssemblyReads() {
        const StoreBackend backend = this->backend();
        // An ID with the characters that quote and separate lists in SQL and in arrays.
        const QString odd = QStringLiteral("Q\"{a\\b, 'c'} NULL");
        backend.write({}, {{"B", "z"}, {"A", "C"}, {"b", "D"}, {"A", "B"}, {"X", "Y"}, {"C", "a"},
                           {odd, "K"}});
        const auto db = backend.open();
        // "a" and "A" are one assembly: each place it is asked for gets its lines.
        const auto lists =
            db->componentsOfEach({QStringLiteral("A"), QStringLiteral("b"), QStringLiteral("C"),
                                  QStringLiteral("none"), QStringLiteral("a"), odd.toLower()});
        QCOMPARE(lists.size(), size_t(6));
        QCOMPARE(ids(lists[5]), QStringList{"K"});
        QCOMPARE(ids(lists[0]), (QStringList{"B", "C"}));
        QCOMPARE(ids(lists[1]), (QStringList{"D", "z"}));
        QCOMPARE(ids(lists[2]), (QStringList{"a"}));
        QVERIFY(lists[3].isEmpty());
        QCOMPARE(ids(lists[4]), (QStringList{"B", "C"}));
        QCOMPARE(componentIds(*db, QStringLiteral("B")), (QStringList{"D", "z"}));
        QVERIFY(db->componentsOfEach({}).empty());
    }

    void linesCarryQuantitiesAndItemFactsWhicheverWayTheyAreRead() {
        // 1,200 assemblies: asked for all at once and in small batches, the lines agree.
        const StoreBackend backend = this->backend();
        std::vector<ItemRow> items;
        std::vector<Line> lines;
        QStringList assemblies;
        for (int i = 0; i < 1200; ++i) {
            const QString a = QStringLiteral("ASM-%1").arg(i);
            assemblies.append(i % 3 ? a : a.toLower());
            lines.push_back({a, QStringLiteral("PART-%1").arg(i % 7),
                             i % 5 ? QVariant(i / 4.0) : QVariant()});
            lines.push_back({a, QStringLiteral("ghost-%1").arg(i), 2});
        }
        for (int p = 0; p < 7; ++p)
            items.push_back({QStringLiteral("part-%1").arg(p),
                             p % 2 ? QVariant(QStringLiteral("Part, \"%1\"").arg(p)) : QVariant(),
                             p % 3 ? QVariant(QStringLiteral("EA")) : QVariant()});
        backend.write(items, lines);
        const auto db = backend.open();
        const auto whole = db->componentsOfEach(assemblies);
        for (qsizetype from = 0; from < assemblies.size(); from += 100) {
            const auto part = db->componentsOfEach(assemblies.mid(from, 100));
            for (size_t i = 0; i < part.size(); ++i) {
                const auto& a = whole[size_t(from) + i];
                const auto& b = part[i];
                QCOMPARE(a.size(), b.size());
                for (qsizetype k = 0; k < a.size(); ++k) {
                    QCOMPARE(a[k].id, b[k].id);
                    QCOMPARE(a[k].quantity, b[k].quantity);
                    QCOMPARE(a[k].unit, b[k].unit);
                    QCOMPARE(a[k].description, b[k].description);
                }
            }
        }
        // The whole table in one read, as a large load takes it, holds the same lines.
        const auto all = db->allComponentLines();
        QCOMPARE(all.size(), assemblies.size());
        for (qsizetype i = 0; i < assemblies.size(); ++i) {
            const auto& a = whole[size_t(i)];
            const auto& b = all.value(store::foldKey(assemblies.at(i)));
            QCOMPARE(ids(b), ids(a));
            for (qsizetype k = 0; k < a.size(); ++k)
                QVERIFY(a[k].quantity == b[k].quantity && a[k].unit == b[k].unit &&
                        a[k].description == b[k].description);
        }
        // An estimate, but one that tells a table of 2,400 lines from a small one.
        QVERIFY2(db->lineEstimate() > 1000 && db->lineEstimate() < 5000,
                 qPrintable(QString::number(db->lineEstimate())));
        // ASM-5: its ghost, which has no ItemMaster row, then PART-5 (Null quantity, unit EA,
        // a description).
        const auto& five = whole[5];
        QCOMPARE(ids(five), (QStringList{"ghost-5", "PART-5"}));
        QCOMPARE(five[1].quantity, std::optional<double>());
        QCOMPARE(five[1].unit, std::optional<QString>(QStringLiteral("EA")));
        QCOMPARE(five[1].description, std::optional<QString>(QStringLiteral("Part, \"5\"")));
        QCOMPARE(five[0].quantity, std::optional<double>(2));
        QVERIFY(!five[0].unit && !five[0].description);
        QCOMPARE(whole[6][1].quantity, std::optional<double>(1.5));
        QVERIFY(!whole[6][1].description); // PART-6: Null description
    }

    void reachableLinesAreTheLevelByLevelReadInOneGo() {
        // Shared sub-assemblies (Sub-A under TOP and under SUB-B), a cycle (SUB-B -> O'Neil ->
        // sub-b), one assembly stored under two spellings, a non-ASCII ID beside its upper
        // case (two items), quotes, Null quantities and components without an ItemMaster row.
        const QString quoted = QStringLiteral("O'Neil \"Q\", {x}");
        const StoreBackend backend = this->backend();
        backend.write({{QStringLiteral("TOP"), QStringLiteral("Top"), {}},
                       {QStringLiteral("Sub-A"), QStringLiteral("Sub A"), QStringLiteral("EA")},
                       {QStringLiteral("é-Teil"), {}, QStringLiteral("kg")},
                       {quoted, QStringLiteral("Quoted"), {}},
                       {QStringLiteral("BOLT"), {}, QStringLiteral("EA")}},
                      {{"TOP", "sub-a", 2}, {"TOP", "SUB-B", QVariant()}, {"TOP", "bolt", 4},
                       {"Sub-A", "é-Teil", 1.5}, {"SUB-A", "Bolt", 3}, {"SUB-B", "Sub-A", 3},
                       {"SUB-B", quoted, 1}, {quoted, "sub-b", QVariant()},
                       {"é-Teil", "ghost", 7}, {"é-Teil", "É-TEIL", 1}, {"É-TEIL", "BOLT", 2},
                       {"UNRELATED", "BOLT", 1}});
        const auto db = backend.open();
        const auto sameLines = [](const store::ComponentLines& a, const store::ComponentLines& b) {
            if (a.size() != b.size())
                return false;
            for (qsizetype i = 0; i < a.size(); ++i)
                if (a[i].id != b[i].id || a[i].quantity != b[i].quantity ||
                    a[i].unit != b[i].unit || a[i].description != b[i].description ||
                    a[i].inItemMaster != b[i].inItemMaster)
                    return false;
            return true;
        };
        for (const QString& item : {QStringLiteral("TOP"), QStringLiteral("top"),
                                    QStringLiteral("sub-b"), quoted.toUpper(),
                                    QStringLiteral("É-TEIL"), QStringLiteral("BOLT"),
                                    QStringLiteral("none")}) {
            const auto actual = db->reachableLines(item);
            const auto expected = db->Store::reachableLines(item);
            QCOMPARE(actual.keys().size(), expected.keys().size());
            for (auto at = expected.cbegin(); at != expected.cend(); ++at)
                QVERIFY2(actual.contains(at.key()) && sameLines(actual.value(at.key()), *at),
                         qPrintable(item + u' ' + at.key()));
        }
        // The case is there to be compared: from TOP, six assemblies, "Sub-A" with the lines
        // of both spellings in key order.
        const auto fromTop = db->reachableLines(QStringLiteral("TOP"));
        QCOMPARE(fromTop.size(), 6);
        const auto of = [&](const char* id) {
            return fromTop.value(store::foldKey(QString::fromUtf8(id)));
        };
        QCOMPARE(ids(of("sub-a")), (QStringList{"Bolt", "é-Teil"}));
        QCOMPARE(ids(of("top")), (QStringList{"bolt", "sub-a", "SUB-B"}));
        QVERIFY(!of("top").at(2).quantity);
        // "É-TEIL" is not "é-Teil": no ItemMaster row, as "ghost" has none.
        QCOMPARE(ids(of("é-Teil")), (QStringList{"ghost", "É-TEIL"}));
        QVERIFY(!of("é-Teil").at(0).inItemMaster && !of("é-Teil").at(1).inItemMaster);
        QVERIFY(fromTop.contains(store::foldKey(quoted)) && !of("UNRELATED").size());
    }

    void tellsWhetherAStructureContainsAnItem() {
        const StoreBackend backend = this->backend();
        // P1 -> P2 -> P3, and an existing cycle Q -> R -> Q.
        backend.write({}, {{"P1", "P2"}, {"P2", "P3"}, {"Q", "R"}, {"R", "Q"}});
        const auto db = backend.open();
        QVERIFY(db->structureContains(QStringLiteral("P1"), QStringLiteral("p3")));
        QVERIFY(!db->structureContains(QStringLiteral("P3"), QStringLiteral("P1")));
        QVERIFY(!db->structureContains(QStringLiteral("Q"), QStringLiteral("P1")));
        QVERIFY(db->structureContains(QStringLiteral("R"), QStringLiteral("R")));
    }

    void addLineRefusesCyclesThenUnknownItemsThenDuplicates_data() {
        QTest::addColumn<QString>("assembly");
        QTest::addColumn<QString>("component");
        QTest::addColumn<int>("number");
        QTest::addColumn<QString>("description");
        // Stored: TOP -> MID -> LEAF.
        QTest::newRow("itself, other case")
            << "top" << "TOP" << int(store::CircularComponent)
            << "'TOP' cannot be a component of itself.";
        QTest::newRow("through its structure")
            << "LEAF" << "top" << int(store::CircularComponent)
            << "'top' cannot be a component of 'LEAF': 'LEAF' is already part of the structure "
               "of 'top'.";
        // A duplicate that would also close a cycle: the cycle is named first.
        QTest::newRow("reverse of a stored line")
            << "MID" << "TOP" << int(store::CircularComponent)
            << "'TOP' cannot be a component of 'MID': 'MID' is already part of the structure "
               "of 'TOP'.";
        QTest::newRow("duplicate, other case")
            << "Top" << "mid" << int(store::DuplicateLine)
            << "The bill of material of 'Top' already lists 'mid'.";
        // An item deleted from the Item Master since the list that offered it was read, as a
        // batch refuses it.
        QTest::newRow("component that is no item")
            << "MID" << "GHOST" << int(store::PasteUnknownItem)
            << "'GHOST' is not in the Item Master.";
    }

    void addLineRefusesCyclesThenUnknownItemsThenDuplicates() {
        QFETCH(QString, assembly);
        QFETCH(QString, component);
        QFETCH(int, number);
        QFETCH(QString, description);
        const StoreBackend backend = this->backend();
        backend.write({{QStringLiteral("TOP"), {}, {}}, {QStringLiteral("MID"), {}, {}},
                       {QStringLiteral("LEAF"), {}, {}}},
                      {{"TOP", "MID"}, {"MID", "LEAF"}});
        const QStringList before = backend.lines();
        const auto db = backend.open();
        const auto [failed, text] = failureOf(
            [&] { db->addLine(assembly, component, 1, QDateTime::currentDateTime()); });
        QCOMPARE(failed, number);
        QCOMPARE(text, description);
        QCOMPARE(backend.lines(), before);
    }

    void nullQuantityIsNoFailure() {
        const StoreBackend backend = this->backend();
        backend.write({}, {{"A", "B", QVariant()}});
        const auto db = backend.open();
        const auto quantity = db->findQuantity(QStringLiteral("A"), QStringLiteral("b"));
        QVERIFY(quantity);
        QVERIFY(!*quantity);
        QVERIFY(!db->findQuantity(QStringLiteral("A"), QStringLiteral("C")));
    }

    void undoOperationsFindTheLineAsLeftOrRefuse() {
        const StoreBackend backend = this->backend();
        backend.write({}, {{"A", "B", 2}, {"A", "N", QVariant()}, {"X", "Y", 1}});
        const auto db = backend.open();
        const auto taken = db->takeLine(QStringLiteral("a"), QStringLiteral("b"));
        QVERIFY(taken);
        QCOMPARE(taken->quantity.toDouble(), 2.0);
        QVERIFY(!db->takeLine(QStringLiteral("A"), QStringLiteral("B")));
        db->restoreLine(*taken);
        QCOMPARE(failureOf([&] { db->restoreLine(*taken); }).first, int(store::LineChanged));
        QCOMPARE(db->findLine(QStringLiteral("A"), QStringLiteral("B"))->startDate,
                 taken->startDate);

        // A quantity changes only from the value it was read with, Null included.
        store::LineRow left =
            db->changeQuantity(QStringLiteral("A"), QStringLiteral("N"), QVariant(), 4.0);
        QCOMPARE(failureOf([&] {
                     db->changeQuantity(QStringLiteral("A"), QStringLiteral("N"), QVariant(), 5.0);
                 }).first,
                 int(store::LineChanged));
        // The line as written, start date included, and then only from exactly that line.
        QCOMPARE(left.quantity.toDouble(), 4.0);
        QCOMPARE(left.startDate.toString(), QStringLiteral("1996-01-01 00:00:00"));
        store::LineRow otherDate = left;
        otherDate.startDate = QStringLiteral("1999-01-01 00:00:00");
        QCOMPARE(failureOf([&] { db->changeUnchangedLine(otherDate, 5.0); }).first,
                 int(store::LineChanged));
        left = db->changeUnchangedLine(left, 7.0);
        left = db->changeUnchangedLine(left, 4.0);
        QCOMPARE(left.quantity.toDouble(), 4.0);
        QCOMPARE(failureOf([&] { db->removeUnchangedLine(*taken); }).first, 0);
        QCOMPARE(failureOf([&] { db->removeUnchangedLine(*taken); }).first,
                 int(store::LineChanged));
        QCOMPARE(backend.lines(), (QStringList{"A>N=4", "X>Y=1"}));
        // A restore that would close a cycle is refused like an add.
        QCOMPARE(failureOf([&] {
                     db->restoreLine({QStringLiteral("Y"), QStringLiteral("x"), 1, QVariant()});
                 }).first,
                 int(store::CircularComponent));
    }

    void aQuantityThatIsTextIsNoNumberAndCanBeReplaced() {
        QFETCH_GLOBAL(int, kind);
        const StoreBackend backend = this->backend();
        backend.write({}, {{"A", "B", 2}});
        // Another program wrote text where a quantity belongs (on a server, into a column of
        // type text).
        if (kind == StoreBackend::Sqlite)
            execOn(backend.address(), {QStringLiteral("UPDATE BomDetail SET bomQtyReq = 'abc'")});
        else
            execOnServer(m_server, {QStringLiteral("ALTER TABLE bomdetail ALTER COLUMN bomqtyreq "
                                                   "TYPE text"),
                                    QStringLiteral("UPDATE bomdetail SET bomqtyreq = 'abc'")});
        const auto db = backend.open();
        QCOMPARE(db->componentsOfEach({QStringLiteral("A")}).at(0).at(0).quantity, std::nullopt);
        const auto [number, text] = failureOf([&] { db->findQuantity("A", "B"); });
        QCOMPARE(number, int(store::QueryFailed));
        QVERIFY2(text.contains(QStringLiteral("not a number: 'abc'")), qPrintable(text));
        // The text is what the line holds: a write from it succeeds, and so does its undo.
        const store::LineRow stored = *db->findLine(QStringLiteral("A"), QStringLiteral("B"));
        const store::LineRow written = db->changeQuantity("A", "B", stored.quantity, 4.0);
        QCOMPARE(written.quantity.toDouble(), 4.0);
        QCOMPARE(db->changeUnchangedLine(written, stored.quantity).quantity, QVariant("abc"));
    }

    void aLineThatIsSeveralRowsIsNeverWritten() {
        QFETCH_GLOBAL(int, kind);
        const StoreBackend backend = this->backend();
        backend.write({}, {{"Y", "B", 2}});
        std::unique_ptr<store::Store> db;
        const QString rows = QStringLiteral("INSERT INTO BomDetail VALUES ('X', 'a1', 1, "
                                            "'2020-01-01 00:00:00'), ('X', 'A1', 1, "
                                            "'2020-01-01 00:00:00')");
        if (kind == StoreBackend::Sqlite) {
            // Key columns that compare without regard to case, unique with regard to it.
            execOn(backend.address(),
                   {QStringLiteral("DROP TABLE BomDetail"),
                    QStringLiteral("CREATE TABLE BomDetail (BomID TEXT COLLATE NOCASE, BomComp "
                                   "TEXT COLLATE NOCASE, bomQtyReq REAL, StartDate TEXT, PRIMARY "
                                   "KEY (BomID COLLATE BINARY, BomComp COLLATE BINARY))"),
                    rows, QStringLiteral("INSERT INTO BomDetail VALUES ('Y', 'B', 2, NULL)")});
            db = backend.open();
        } else {
            // Opened while the tables were sound; the index goes while the editor works.
            db = backend.open();
            execOnServer(m_server, {QStringLiteral("DROP INDEX bomdetail_nocase"), rows});
        }
        const QStringList before = backend.lines();
        QCOMPARE(before.size(), 3);
        const store::LineRow line{QStringLiteral("X"), QStringLiteral("a1"), 1.0,
                                  QStringLiteral("2020-01-01 00:00:00")};
        const std::function<void()> writes[] = {
            [&] { deleteLine(*db, line.assembly, line.component); },
            [&] { db->takeLine(line.assembly, line.component); },
            [&] { db->removeUnchangedLine(line); },
            [&] { db->changeQuantity(line.assembly, line.component, 1.0, 5.0); },
            [&] { db->changeUnchangedLine(line, 5.0); },
        };
        for (const auto& write : writes) {
            const auto [number, text] = failureOf(write);
            QCOMPARE(number, int(store::LineNotUnique));
            QVERIFY2(text.contains(QStringLiteral("as 2 rows")), qPrintable(text));
            QCOMPARE(backend.lines(), before);
        }
        // A line that is one row is written as ever.
        QCOMPARE(db->changeQuantity(QStringLiteral("y"), QStringLiteral("b"), 2.0, 3.0).quantity,
                 QVariant(3.0));
        QVERIFY(deleteLine(*db, QStringLiteral("Y"), QStringLiteral("B")));
    }

    void serverTablesNeedTheirUniqueIndexesUnderTheKeyRule() {
        QFETCH_GLOBAL(int, kind);
        if (kind == StoreBackend::Sqlite)
            QSKIP("a server matter: a file's keys are its primary keys");
        const StoreBackend backend = this->backend();
        const QString items = QStringLiteral(
            "CREATE TABLE itemmaster (itemid text COLLATE \"C\" PRIMARY KEY, itemdesc text, "
            "itemuom text)");
        const QString lines = QStringLiteral(
            "CREATE TABLE bomdetail (bomid text COLLATE \"C\", bomcomp text COLLATE \"C\", "
            "bomqtyreq double precision, startdate text, PRIMARY KEY (bomid, bomcomp))");
        const QString drop = QStringLiteral("DROP TABLE IF EXISTS itemmaster, bomdetail");
        const QString itemIndex =
            QStringLiteral("CREATE UNIQUE INDEX ON itemmaster (lower(itemid))");
        struct Case {
            const char* name;
            QStringList indexes;
            int number;
            const char* table;
        };
        const Case cases[] = {
            {"no index", {}, int(store::MissingKeyIndex), "itemmaster"},
            {"items only", {itemIndex}, int(store::MissingKeyIndex), "bomdetail"},
            {"plain columns",
             {itemIndex, QStringLiteral("CREATE UNIQUE INDEX ON bomdetail (bomid, bomcomp)")},
             int(store::MissingKeyIndex), "bomdetail"},
            {"one key folded",
             {itemIndex, QStringLiteral("CREATE UNIQUE INDEX ON bomdetail (lower(bomid), bomcomp)")},
             int(store::MissingKeyIndex), "bomdetail"},
            {"partial",
             {itemIndex, QStringLiteral("CREATE UNIQUE INDEX ON bomdetail (lower(bomid), "
                                        "lower(bomcomp)) WHERE bomqtyreq > 0")},
             int(store::MissingKeyIndex), "bomdetail"},
            // The columns are of collation "C" already: the same fold, written otherwise.
            {"equivalent",
             {itemIndex, QStringLiteral("CREATE UNIQUE INDEX ON bomdetail (lower(bomcomp::text), "
                                        "lower(bomid))")},
             0, ""},
        };
        for (const Case& c : cases) {
            QStringList statements{drop, items, lines};
            statements += c.indexes;
            execOnServer(m_server, statements);
            const auto [number, text] = failureOf([&] { backend.open(); });
            QVERIFY2(number == c.number, qPrintable(QStringLiteral("%1: %2").arg(QLatin1StringView(c.name), text)));
            if (number != 0) {
                QVERIFY2(text.startsWith(QStringLiteral("Table '%1' ").arg(QLatin1StringView(c.table))),
                         qPrintable(text));
                QVERIFY2(text.contains(QStringLiteral("bom-import --create-schema")),
                         qPrintable(text));
            }
        }
        // What the message proposes mends the tables.
        execOnServer(m_server, {drop, items, lines});
        store::PgImportWriter::createTables(backend.address());
        QCOMPARE(failureOf([&] { backend.open(); }).first, 0);
    }

    // The cases below are about a server: its connection, and editors at other desks. The
    // file's own lock is tested in store_test.

    void twoEditorsCannotCloseACycleAtTheSameMoment() {
        QFETCH_GLOBAL(int, kind);
        if (kind == StoreBackend::Sqlite)
            QSKIP("a server matter");
        const StoreBackend backend = this->backend();
        backend.write({{QStringLiteral("A"), {}, {}}, {QStringLiteral("B"), {}, {}}}, {});
        // Editor 1 drops B under A and stops right before its insert, its checks passed.
        // Editor 2 then drops A under B. Editor 1 goes on once editor 2 has either finished or
        // is waiting for a lock: without one, both checks pass and both lines land.
        std::latch firstChecked(1);
        std::atomic<bool> secondDone{false};
        std::pair<int, QString> first;
        std::pair<int, QString> second;
        std::thread one([&] {
            store::PgStore db(backend.address());
            db.setBeforeInsert([&] {
                firstChecked.count_down();
                QDeadlineTimer deadline(20000);
                while (!secondDone && !deadline.hasExpired() &&
                       execOnServer(m_server,
                                    {QStringLiteral("SELECT count(*) FROM pg_stat_activity "
                                                    "WHERE wait_event_type = 'Lock'")})
                               .toInt() == 0)
                    std::this_thread::yield();
            });
            first = failureOf([&] {
                db.addLine(QStringLiteral("A"), QStringLiteral("B"), 1, QDateTime());
            });
        });
        std::thread two([&] {
            firstChecked.wait();
            second = failureOf([&] {
                store::PgStore db(backend.address());
                db.addLine(QStringLiteral("b"), QStringLiteral("a"), 1, QDateTime());
            });
            secondDone = true;
        });
        one.join();
        two.join();
        QCOMPARE(first, (std::pair<int, QString>{0, QString()}));
        QCOMPARE(second.first, int(store::CircularComponent));
        QCOMPARE(backend.lines(), QStringList{"A>B=1"});
    }

    void aLostConnectionIsANumberedErrorAndWritesNothing() {
        QFETCH_GLOBAL(int, kind);
        if (kind == StoreBackend::Sqlite)
            QSKIP("a server matter");
        const StoreBackend backend = this->backend();
        backend.write({{QStringLiteral("B"), {}, {}}}, {{"A", "X"}});
        store::PgStore db(backend.address());
        // The server ends the editor's session in the middle of an add.
        db.setBeforeInsert([&] {
            execOnServer(m_server, {QStringLiteral("SELECT pg_terminate_backend(pid) FROM "
                                                   "pg_stat_activity WHERE pid <> "
                                                   "pg_backend_pid() AND backend_type = "
                                                   "'client backend'")});
        });
        const auto [number, text] = failureOf(
            [&] { db.addLine(QStringLiteral("A"), QStringLiteral("B"), 1, QDateTime()); });
        QCOMPARE(number, int(store::WriteFailed));
        QVERIFY2(text.startsWith(QStringLiteral("Could not add 'B' to 'A': ")), qPrintable(text));
        QCOMPARE(failureOf([&] { db.itemIds(); }).first, int(store::QueryFailed));
        QCOMPARE(backend.lines(), QStringList{"A>X=1"});
    }

    void lineBatchesMatchABruteForceModelOfTheTable() {
        // Random batches on a random table of few items, so that cycles, duplicates, changed
        // lines, first lines of unknown items, components that are no items and infinite
        // quantities all come up; each batch is checked against a
        // model that walks the whole table for every line, then written, then undone.
        const StoreBackend backend = this->backend();
        QRandomGenerator random(1717);
        const auto id = [&](int n) {
            // ASCII letters in either case; "\u00e9" stays as it is, which the key rule keeps
            // apart from "\u00c9".
            return (random.bounded(2) ? QStringLiteral("it-%1\u00e9") : QStringLiteral("IT-%1\u00e9"))
                .arg(n);
        };
        const auto quantity = [&]() -> QVariant {
            switch (random.bounded(4)) {
            case 0: return QVariant();
            case 1: return 0.5;
            default: return double(random.bounded(1, 9));
            }
        };
        const auto date = [&]() -> QVariant {
            return QStringLiteral("20%1-0%2-1%3 0%4:1%5:2%6")
                .arg(random.bounded(10, 30))
                .arg(random.bounded(1, 10))
                .arg(random.bounded(10))
                .arg(random.bounded(10))
                .arg(random.bounded(10))
                .arg(random.bounded(10));
        };
        constexpr int itemCount = 9; // items 7 and 8 have no ItemMaster row
        std::vector<ItemRow> items;
        for (int n = 0; n < 7; ++n)
            items.push_back({QStringLiteral("IT-%1\u00e9").arg(n), QVariant(), QVariant()});
        std::vector<Line> stored;
        for (int a = 0; a < itemCount; ++a)
            for (int c = a + 1; c < itemCount; ++c)
                if (random.bounded(3) == 0 && a != 8)
                    stored.push_back({QStringLiteral("IT-%1\u00e9").arg(a),
                                      QStringLiteral("IT-%1\u00e9").arg(c), 1.0});

        struct Row {
            QString assembly, component;
            QVariant quantity, startDate;
        };
        const auto key = [](const QString& a, const QString& c) {
            return store::foldKey(a) + u'>' + store::foldKey(c);
        };
        const auto same = [](const QVariant& x, const QVariant& y) {
            return x.isNull() ? y.isNull() : !y.isNull() && x.toString() == y.toString();
        };
        const auto shown = [](const std::vector<Row>& table) {
            QStringList out;
            for (const Row& r : table)
                out.append(QStringLiteral("%1>%2=%3@%4")
                               .arg(r.assembly, r.component,
                                    r.quantity.isNull() ? QStringLiteral("<null>")
                                                        : r.quantity.toString(),
                                    r.startDate.isNull() ? QStringLiteral("<null>")
                                                         : r.startDate.toString()));
            return out;
        };
        const auto sorted = [&](QStringList rows) {
            std::sort(rows.begin(), rows.end(), [&](const QString& x, const QString& y) {
                return store::foldKey(x) < store::foldKey(y);
            });
            return rows;
        };
        // The model's checks: the whole table walked for each line.
        const auto reaches = [&](const std::vector<Row>& table, const QString& from,
                                 const QString& to) {
            QStringList pending{store::foldKey(from)};
            QSet<QString> seen;
            while (!pending.isEmpty()) {
                const QString at = pending.takeLast();
                if (at == store::foldKey(to))
                    return true;
                for (const Row& r : table)
                    if (store::foldKey(r.assembly) == at &&
                        !seen.contains(store::foldKey(r.component))) {
                        seen.insert(store::foldKey(r.component));
                        pending.append(store::foldKey(r.component));
                    }
            }
            return false;
        };
        const auto modelOf = [&](std::vector<Row> table, const store::LineBatch& batch,
                                 std::vector<int>& removedRefusals,
                                 std::vector<int>& addedRefusals) {
            for (const store::LineRow& line : batch.removed) {
                const auto at = std::find_if(table.begin(), table.end(), [&](const Row& r) {
                    return key(r.assembly, r.component) == key(line.assembly, line.component);
                });
                const bool exact = at != table.end() && same(at->quantity, line.quantity) &&
                                   same(at->startDate, line.startDate);
                removedRefusals.push_back(exact ? 0 : int(store::LineChanged));
                if (exact)
                    table.erase(at);
            }
            for (const store::LineRow& line : batch.added) {
                int refusal = 0;
                const bool hasBill = std::any_of(table.cbegin(), table.cend(), [&](const Row& r) {
                    return store::foldKey(r.assembly) == store::foldKey(line.assembly);
                });
                const auto isItem = [&](const QString& id) {
                    return std::any_of(items.cbegin(), items.cend(), [&](const ItemRow& i) {
                        return store::foldKey(i.id) == store::foldKey(id);
                    });
                };
                if (reaches(table, line.component, line.assembly))
                    refusal = store::CircularComponent;
                else if (!hasBill && !isItem(line.assembly))
                    refusal = store::UnknownAssembly;
                else if (!isItem(line.component))
                    refusal = store::PasteUnknownItem;
                else if (std::any_of(table.cbegin(), table.cend(), [&](const Row& r) {
                             return key(r.assembly, r.component) ==
                                    key(line.assembly, line.component);
                         }))
                    refusal = store::DuplicateLine;
                else if (!line.quantity.isNull() && !std::isfinite(line.quantity.toDouble()))
                    refusal = store::InvalidQuantity;
                addedRefusals.push_back(refusal);
                if (!refusal)
                    table.push_back({line.assembly, line.component, line.quantity,
                                     line.startDate});
            }
            return table;
        };
        const auto numbers = [](const std::vector<std::optional<StoreError>>& refusals) {
            std::vector<int> out;
            for (const auto& refusal : refusals)
                out.push_back(refusal ? refusal->number() : 0);
            return out;
        };

        int written = 0;
        int refused = 0;
        for (int round = 0; round < 24; ++round) {
            backend.write(items, stored);
            std::vector<Row> table;
            {
                // Give the stored lines start dates and quantities of every kind first, through
                // a batch whose rows are checked below; it puts the lines back (some name
                // components that are no items) as an undo does.
                const auto db = backend.open();
                store::LineBatch renew;
                renew.restoring = true;
                for (const Line& line : stored) {
                    renew.removed.push_back({line.assembly, line.component, 1.0,
                                             QStringLiteral("1996-01-01 00:00:00")});
                    renew.added.push_back({line.assembly, line.component, quantity(), date()});
                }
                db->writeLines(renew);
                for (const store::LineRow& row : renew.added)
                    table.push_back({row.assembly, row.component, row.quantity, row.startDate});
            }
            QCOMPARE(sorted(backend.rows()), sorted(shown(table)));

            // Half the batches are meant to pass: no line changed, and components added only
            // downward (the stored lines all point from a lower item to a higher one).
            const bool meantToPass = round % 2 == 0;
            store::LineBatch batch;
            for (int n = random.bounded(4); n > 0 && !table.empty(); --n) {
                const Row& r = table[size_t(random.bounded(int(table.size())))];
                store::LineRow line{random.bounded(2) ? r.assembly.toLower() : r.assembly,
                                    r.component, r.quantity, r.startDate};
                if (meantToPass && std::any_of(batch.removed.cbegin(), batch.removed.cend(),
                                               [&](const store::LineRow& removed) {
                                                   return key(removed.assembly, removed.component) ==
                                                          key(r.assembly, r.component);
                                               }))
                    continue;
                switch (meantToPass ? 4 : random.bounded(5)) {
                case 0: line.startDate = date(); break;      // changed meanwhile
                case 1: line.quantity = 99.0; break;
                default: break;
                }
                batch.removed.push_back(line);
            }
            // Long batches that may refuse: cycles through several of their own lines.
            for (int n = meantToPass ? random.bounded(1, 5) : random.bounded(4, 12); n > 0; --n) {
                int assembly = random.bounded(itemCount);
                int component = random.bounded(itemCount);
                if (meantToPass) {
                    assembly = random.bounded(6);
                    component = random.bounded(assembly + 1, 7);
                    const QString pair = key(id(assembly), id(component));
                    const bool there =
                        std::any_of(table.cbegin(), table.cend(), [&](const Row& r) {
                            return key(r.assembly, r.component) == pair;
                        }) ||
                        std::any_of(batch.added.cbegin(), batch.added.cend(),
                                    [&](const store::LineRow& r) {
                                        return key(r.assembly, r.component) == pair;
                                    });
                    if (there)
                        continue;
                }
                batch.added.push_back(
                    {id(assembly), id(component),
                     !meantToPass && random.bounded(6) == 0
                         ? QVariant(random.bounded(2) ? qInf() : -qInf())
                         : quantity(),
                     date()});
            }

            std::vector<int> removedExpected, addedExpected;
            const std::vector<Row> after = modelOf(table, batch, removedExpected, addedExpected);
            const auto db = backend.open();
            const store::BatchRefusals refusals = db->checkLines(batch);
            QCOMPARE(numbers(refusals.removed), removedExpected);
            QCOMPARE(numbers(refusals.added), addedExpected);
            const auto anyRefused = [](const std::vector<int>& v) {
                return std::any_of(v.cbegin(), v.cend(), [](int n) { return n != 0; });
            };
            QCOMPARE(refusals.any(), anyRefused(removedExpected) || anyRefused(addedExpected));

            const QStringList before = backend.rows();
            const auto [failed, text] = failureOf([&] { db->writeLines(batch); });
            if (refusals.any()) {
                // The first refusal, in the batch's order, fails it all.
                int first = 0;
                for (int n : removedExpected)
                    first = first ? first : n;
                for (int n : addedExpected)
                    first = first ? first : n;
                QCOMPARE(failed, first);
                QCOMPARE(backend.rows(), before);
                ++refused;
                continue;
            }
            QCOMPARE(failed, 0);
            QCOMPARE(sorted(backend.rows()), sorted(shown(after)));
            // The reads of a copy and of a replace give the rows exactly, in any letter case.
            const auto rowsWhere = [&](bool assembly, const QString& item) {
                std::vector<Row> found;
                for (const Row& r : after)
                    if (store::foldKey(assembly ? r.assembly : r.component) == store::foldKey(item))
                        found.push_back(r);
                return sorted(shown(found));
            };
            const auto shownRows = [&](const std::vector<store::LineRow>& rows) {
                std::vector<Row> out;
                for (const store::LineRow& r : rows)
                    out.push_back({r.assembly, r.component, r.quantity, r.startDate});
                return shown(out);
            };
            const QString probe = id(random.bounded(itemCount));
            QCOMPARE(shownRows(db->lineRowsOf(probe)), rowsWhere(true, probe));
            QCOMPARE(shownRows(db->lineRowsUsing(probe)), rowsWhere(false, probe));
            ++written;
            // The undo: the added lines out while they are as written, the removed ones back as
            // they were stored (a line is found in any letter case, and put back as it was,
            // even one whose component is no item).
            store::LineBatch undo{batch.added, {}, true};
            for (const store::LineRow& line : batch.removed)
                for (const Row& r : table)
                    if (key(r.assembly, r.component) == key(line.assembly, line.component))
                        undo.added.push_back({r.assembly, r.component, r.quantity, r.startDate});
            db->writeLines(undo);
            QCOMPARE(backend.rows(), before);
        }
        // The last line of a bill that the Item Master lacks comes back with an undo, which
        // starts no bill; a new first line of it is refused.
        backend.write(items, {{QStringLiteral("LEGACY"), items.front().id, 2}});
        {
            const auto db = backend.open();
            const std::optional<store::LineRow> last =
                db->findLine(QStringLiteral("LEGACY"), items.front().id);
            QVERIFY(last);
            const QStringList before = backend.rows();
            db->writeLines({{*last}, {}});
            QCOMPARE(failureOf([&] { db->writeLines({{}, {*last}}); }).first,
                     int(store::UnknownAssembly));
            db->writeLines({{}, {*last}, true});
            QCOMPARE(backend.rows(), before);
            // An undo puts back a quantity that another program made infinite as it was; a new
            // line never gets one, nor a single line added.
            const store::LineRow infinite{items[1].id, items[2].id, qInf(), last->startDate};
            QCOMPARE(failureOf([&] { db->writeLines({{}, {infinite}}); }).first,
                     int(store::InvalidQuantity));
            QCOMPARE(failureOf([&] {
                         db->addLine(items[1].id, items[2].id, -qInf(), QDateTime::currentDateTime());
                     }).first,
                     int(store::InvalidQuantity));
            QCOMPARE(backend.rows(), before);
            db->writeLines({{}, {infinite}, true});
            QCOMPARE(backend.rows().size(), before.size() + 1);
        }
        // Both ways are taken often enough to mean something.
        QVERIFY2(written >= 4 && refused >= 4, qPrintable(QStringLiteral("%1 written, %2 refused")
                                                              .arg(written)
                                                              .arg(refused)));
    }

    void theServersReadsGiveTheFilesLinesOnTheSameStructure() {
        QFETCH_GLOBAL(int, kind);
        if (kind == StoreBackend::Sqlite)
            QSKIP("the server against the file");
        // Odd IDs (quotes, braces, backslashes, non-ASCII beside its upper case, one assembly
        // under two spellings), quantities that only read back exactly with every digit, Null
        // and empty facts, a cycle, and a line with a start date.
        const QString quoted = QStringLiteral("O'Neil \"Q\", {x\\y}");
        const std::vector<ItemRow> items{
            {QStringLiteral("TOP"), QStringLiteral("Top, \"the\" one"), {}},
            {QStringLiteral("Sub-A"), QString(""), QStringLiteral("EA")},
            {QStringLiteral("é-Teil"), {}, QStringLiteral("kg")},
            {quoted, QStringLiteral("Größe ½"), QStringLiteral("m²")},
            {QStringLiteral("BOLT"), {}, QStringLiteral("EA")},
            {QStringLiteral("Dated"), {}, {}}};
        const std::vector<Line> lines{
            {"TOP", "sub-a", 0.1},      {"TOP", "SUB-B", QVariant()}, {"TOP", "bolt", 1e300},
            {"Sub-A", "é-Teil", 1.0 / 3}, {"SUB-A", "Bolt", -2.5},   {"SUB-B", "Sub-A", 0},
            {"SUB-B", quoted, 123456789.123456789}, {quoted, "sub-b", QVariant()},
            {"é-Teil", "ghost", 7e-12}, {"é-Teil", "É-TEIL", 1},    {"É-TEIL", "BOLT", 2}};
        const StoreBackend file(StoreBackend::Sqlite, m_dir.filePath(QStringLiteral("same.db")),
                                nullptr);
        const StoreBackend server = backend();
        const QDateTime when(QDate(2026, 12, 8), QTime(9, 30, 15));
        for (const StoreBackend* each : {&file, &server}) {
            each->write(items, lines);
            each->open()->addLine(QStringLiteral("TOP"), QStringLiteral("Dated"), 0.7, when);
        }
        const auto number = [](const std::optional<double>& value) {
            return value ? QString::number(*value, 'g', 17) : QStringLiteral("<null>");
        };
        const auto text = [](const std::optional<QString>& value) {
            return value ? u'"' + *value + u'"' : QStringLiteral("<null>");
        };
        const auto lineText = [&](const store::ComponentLine& line) {
            return QStringList{line.id, number(line.quantity), text(line.unit),
                               text(line.description), line.inItemMaster ? "known" : "unknown",
                               line.startDate}
                .join(u'|');
        };
        const auto billsText = [&](const QHash<QString, store::ComponentLines>& bills) {
            QStringList all;
            for (auto bill = bills.cbegin(); bill != bills.cend(); ++bill)
                for (const store::ComponentLine& line : *bill)
                    all.append(bill.key() + u'>' + lineText(line));
            all.sort();
            return all;
        };
        const auto fromFile = file.open();
        const auto fromServer = server.open();
        QStringList assemblies;
        for (const QString& item : {QStringLiteral("TOP"), QStringLiteral("sub-b"),
                                    quoted.toLower(), QStringLiteral("É-TEIL"),
                                    QStringLiteral("BOLT"), QStringLiteral("none")}) {
            const QStringList expected = billsText(fromFile->reachableLines(item));
            QCOMPARE(billsText(fromServer->reachableLines(item)), expected);
            assemblies.append(item);
        }
        QCOMPARE(billsText(fromServer->reachableLines(QStringLiteral("TOP"))).size(), 12);
        const auto each = [&](store::Store& db) {
            QStringList all;
            for (const store::ComponentLines& bill : db.componentsOfEach(assemblies))
                for (const store::ComponentLine& line : bill)
                    all.append(lineText(line));
            return all;
        };
        QCOMPARE(each(*fromServer), each(*fromFile));
        const auto used = [&](store::Store& db, const QString& item) {
            QStringList all;
            for (const store::WhereUsedRow& row : db.whereUsed(item))
                all.append(QStringList{row.assembly, QString::number(row.level),
                                       number(row.quantity), row.circular ? "circular" : "",
                                       row.inItemMaster ? "known" : "", text(row.description),
                                       text(row.unit), row.top ? "top" : ""}
                               .join(u'|'));
            all.sort();
            return all;
        };
        for (const QString& item : {QStringLiteral("bolt"), QStringLiteral("é-Teil")})
            QCOMPARE(used(*fromServer, item), used(*fromFile, item));
        // Lines as stored, as undo puts them back: the same values of the same types.
        const auto rows = [](store::Store& db, const QString& assembly) {
            QStringList all;
            for (const store::LineRow& row : db.lineRowsOf(assembly))
                all.append(QStringList{row.assembly, row.component,
                                       row.quantity.isNull()
                                           ? QStringLiteral("<null>")
                                           : QString::fromLatin1(row.quantity.typeName()) + u' ' +
                                                 QString::number(row.quantity.toDouble(), 'g', 17),
                                       row.startDate.isNull() ? "<null>"
                                                              : row.startDate.toString()}
                               .join(u'|'));
            return all;
        };
        QCOMPARE(rows(*fromServer, QStringLiteral("top")), rows(*fromFile, QStringLiteral("top")));
        QCOMPARE(itemIds(*fromServer), itemIds(*fromFile));
    }

    void aKeptConnectionSeesEveryCommitAndIsReplacedWhenLost() {
        QFETCH_GLOBAL(int, kind);
        if (kind == StoreBackend::Sqlite)
            QSKIP("a server matter");
        const StoreBackend backend = this->backend();
        backend.write({{QStringLiteral("A"), {}, {}}, {QStringLiteral("Y"), {}, {}}}, {{"A", "X", 1}});
        const QString editors = QStringLiteral(
            "SELECT count(*) FROM pg_stat_activity WHERE pid <> pg_backend_pid()"
            " AND backend_type = 'client backend' AND datname = current_database()");
        store::pg::closeKeptSessions();
        QCOMPARE(*backend.open()->findQuantity("A", "X"), std::optional<double>(1));
        // The operation's connection stays for the next one, which sees what another session
        // committed in between.
        QCOMPARE(execOnServer(m_server, {editors}).toInt(), 1);
        execOnServer(m_server, {QStringLiteral("UPDATE bomdetail SET bomqtyreq = 2")});
        {
            const auto db = backend.open();
            QCOMPARE(*db->findQuantity("A", "X"), std::optional<double>(2));
            // Two operations at once never share one.
            const auto other = backend.open();
            QCOMPARE(execOnServer(m_server, {editors}).toInt(), 2);
            QVERIFY(deleteLine(*other, "A", "X"));
            QVERIFY(!db->findQuantity("A", "X"));
        }
        // The server ends the kept connections while they wait: the next operation works on a
        // new one, and says nothing of it.
        execOnServer(m_server, {QStringLiteral("SELECT pg_terminate_backend(pid, 10000) FROM "
                                               "pg_stat_activity WHERE pid <> pg_backend_pid()"
                                               " AND backend_type = 'client backend'")});
        QCOMPARE(execOnServer(m_server, {editors}).toInt(), 0);
        {
            const auto db = backend.open();
            db->addLine("A", "Y", 3, QDateTime());
            QCOMPARE(componentIds(*db, "A"), QStringList{"Y"});
        }
        QCOMPARE(backend.lines(), QStringList{"A>Y=3"});
        // Another program changes a column's type between two operations: the statements the
        // kept connection prepared before would no longer fit, and are prepared anew.
        QCOMPARE(backend.open()->lineRowsOf("A").front().quantity, QVariant(3.0));
        execOnServer(m_server, {QStringLiteral("ALTER TABLE bomdetail ALTER COLUMN bomqtyreq "
                                               "TYPE text USING bomqtyreq::text || ' pcs'")});
        QCOMPARE(backend.open()->lineRowsOf("A").front().quantity, QVariant(QStringLiteral("3 pcs")));
        // A cancelled operation's connection is closed, not kept: the cancel could otherwise
        // reach the next operation's statement.
        store::pg::closeKeptSessions();
        {
            store::PgStore db(backend.address());
            db.interrupt();
        }
        QTRY_COMPARE(execOnServer(m_server, {editors}).toInt(), 0);
    }

    void refusesAddressesItCannotUse_data() {
        QTest::addColumn<QString>("uri");
        QTest::addColumn<int>("number");
        QTest::addColumn<QString>("mentions");
        QTest::newRow("empty") << QString() << int(store::NoDatabaseChosen) << "No database";
        QTest::newRow("not a server") << "/tmp/file.db" << int(store::CannotOpen) << "postgresql://";
        QTest::newRow("password") << "postgresql://me:secret@localhost/bom"
                                  << int(store::CannotOpen) << "PGPASSWORD";
        // Every keyword of libpq's own reaches libpq (options, service…); another is no
        // address libpq can read.
        QTest::newRow("unknown parameter") << "postgresql://localhost/bom?colour=red"
                                           << int(store::CannotOpen) << "cannot be read";
        QTest::newRow("password parameter") << "postgresql://localhost/bom?password=secret"
                                            << int(store::CannotOpen) << "holds a password";
        QTest::newRow("password that makes the address invalid")
            << "postgresql://me:secret#1@localhost/bom" << int(store::CannotOpen) << "me@localhost";
        // Each value goes to libpq as a value, never into a connection string: libpq refuses it.
        QTest::newRow("an option slipped into sslmode")
            << "postgresql://localhost/bom?sslmode=prefer%09options%3D-c%20x"
            << int(store::CannotOpen) << "invalid sslmode value";
        QTest::newRow("no server there")
            << "postgresql:///bom?host=/nonexistent-folder" << int(store::CannotOpen)
            << "/nonexistent-folder";
    }

    void refusesAddressesItCannotUse() {
        QFETCH_GLOBAL(int, kind);
        if (kind == StoreBackend::Sqlite)
            QSKIP("a server matter");
        QFETCH(QString, uri);
        QFETCH(int, number);
        QFETCH(QString, mentions);
        const auto [failed, text] = failureOf([&] { store::PgStore db(uri); });
        QCOMPARE(failed, number);
        QVERIFY2(text.contains(mentions), qPrintable(text));
        QVERIFY2(!text.contains(QStringLiteral("secret")), qPrintable(text));
    }
};

QTEST_GUILESS_MAIN(StoreBackendsTest)
#include "store_backends_test.moc"
