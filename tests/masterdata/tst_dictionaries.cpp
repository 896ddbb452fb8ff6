// The small dictionaries (colours, units, shelves, departments): their lists and entry
// dialogs driven as the operator would, and what they write back into the window that
// opened them. Stand-in openers take the place of the goods dialogs and the production
// and department windows, which join the write-back registry the same way.

#include "core/database/db.h"
#include "core/session/combos.h"
#include "core/session/session.h"
#include "masterdata/dictwindows.h"
#include "masterdata/openers.h"
#include "platform/grid/datagrid.h"
#include "platform/system/messages.h"
#include "platform/widgets/charlimit.h"
#include "shell/modules.h"
#include "tests/common/masterdatatest.h"
#include "tests/common/modal.h"
#include "tests/common/testenv.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QtTest>
#include <memory>

using dictionaries::Kind;

namespace {

// Returns the query's first value as text, so the checks below compare counts and codes as strings
// such as "1" or "100003".
QString value(const QString &sql, const db::Params &p = {}) { return db::getSqlValue(sql, p); }

// A window of another folder that offers a dictionary in a combo.
struct Opener {
    // The combo is a child of this dialog, so dropping the unique_ptr deletes both; a combo
    // pointer given to the registry must not be used after its Opener is gone.
    std::unique_ptr<QDialog> window{new QDialog};
    QComboBox *combo = new QComboBox(window.get());
};

// Collects every item text in order, including the leading or trailing "add new" entry, so a
// comparison checks the whole combo and not just its names.
QStringList items(const QComboBox *c)
{
    QStringList out;
    for (int i = 0; i < c->count(); ++i)
        out << c->itemText(i);
    return out;
}

// Looks the button up by object name among all descendants of the window.
QPushButton *button(QWidget *w, const char *name) { return w->findChild<QPushButton *>(QLatin1String(name)); }

// Scans the name column that the dictionary spec gives for the list's kind and makes the first
// matching row current. If no row matches, the test is failed right there.
void selectRowNamed(DictListWindow *list, const QString &name)
{
    DataGrid *g = list->grid();
    const QString column = dictionaries::spec(list->kind()).nameColumn;
    for (int r = 0; r < g->rowCount(); ++r)
        if (g->text(r, column) == name) {
            g->setCurrentRow(r);
            return;
        }
    QFAIL(qPrintable(QStringLiteral("no row ") + name));
}

// Aims at the centre of the current cell so that the double click lands on the row already
// selected. The single click first gives the view the press and release that a real double click
// begins with.
void doubleClickCurrentRow(DataGrid *g)
{
    QTableView *v = g->view();
    const QPoint at = v->visualRect(v->currentIndex()).center();
    QTest::mouseClick(v->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(v->viewport(), Qt::LeftButton, {}, at);
}

// Each row becomes "code name", for example "100002 蓝色", the same form as the rows in the _data
// tables.
QStringList gridNames(DictListWindow *list)
{
    QStringList out;
    DataGrid *g = list->grid();
    for (int r = 0; r < g->rowCount(); ++r)
        out << g->text(r, dictionaries::spec(list->kind()).codeColumn) + QLatin1Char(' ') +
                   g->text(r, dictionaries::spec(list->kind()).nameColumn);
    return out;
}

// Runs act on the list window once the opener has shown it.
void inList(std::function<void(DictListWindow *)> act) { testenv::inModal<DictListWindow>(std::move(act)); }

// Clicks 增加 (or 修改) in the list, types the name into the entry dialog and saves with F5.
void addThroughEntry(DictListWindow *list, const QString &typed, const char *which = "btnAdd")
{
    // Registered before the click, because the click opens the entry dialog modally and only
    // returns once that dialog has closed.
    testenv::whenModal([typed](QWidget *w) {
        auto *entry = qobject_cast<DictEntryDialog *>(w);
        QVERIFY(entry);
        entry->tname()->setText(typed);
        QTest::keyClick(entry, Qt::Key_F5);
    });
    // Defaults to 增加. Passing "btnModi" runs the same typing and F5 through the modify button.
    button(list, which)->click();
}

} // namespace

// Each test opens a list through masterdata::openDictionaryList after queuing, with inList or
// whenModal, what the operator does inside the modal windows. The checks then read the database,
// the shown messages and the opener's combo.
class TestDictionaries : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { JXC_INIT_DB_TEST(); }
    // Runs before every test function, so each one starts from the same seeded dictionaries
    // whatever the previous test added or deleted.
    void init()
    {
        testenv::freshMasterdata();
    }

    // Colours and units list the highest code first, while departments list ascending. The current
    // row is expected to be the first in each case.
    void seedRowsInListOrder_data()
    {
        QTest::addColumn<Kind>("kind");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QStringList>("rows");
        QTest::newRow("colours newest first") << Kind::Colour << "颜色管理" << QStringList{"100002 蓝色", "100001 红色"};
        QTest::newRow("units newest first") << Kind::Unit << "单位管理" << QStringList{"100002 套", "100001 台"};
        QTest::newRow("shelves") << Kind::Shelf << "货架信息" << QStringList{"100001 默认货架"};
        QTest::newRow("departments") << Kind::Department << "部门管理"
                                     << QStringList{"100001 默认部门", "100002 生产部", "100003 设备部",
                                                    "100004 工程部", "100005 其他部门"};
    }
    void seedRowsInListOrder()
    {
        QFETCH(Kind, kind);
        QFETCH(QString, caption);
        QFETCH(QStringList, rows);
        // Proves that the queued action actually ran; without it, a list that never showed would
        // pass silently.
        bool seen = false;
        inList([&](DictListWindow *list) {
            seen = true;
            QCOMPARE(list->windowTitle(), caption);
            QCOMPARE(gridNames(list), rows);
            QCOMPARE(list->grid()->currentRow(), 0);
        });
        // A null combo and an empty opener name stand for opening without any window to write back
        // into.
        masterdata::openDictionaryList(kind, nullptr, QString(), nullptr);
        QVERIFY(seen);
        // Closing the list closes its query.
        QVERIFY(!masterdata::dictionaryList(kind, nullptr)->isVisible());
    }

    // The typed name has surrounding spaces and an ASCII apostrophe. The name is stored trimmed
    // and with the apostrophe turned into "‘", and it stays selected in the goods combo although
    // the list is left with 退出 rather than 确定.
    void colourAddedFromGoodsDialogIsSelectedEvenAfterExit()
    {
        Opener goods;
        dictionaries::fillCombo(Kind::Colour, goods.combo);
        goods.combo->setCurrentIndex(0);
        // The opener name ties this combo to the write-back registry; openDictionaryList below is
        // called with the same name.
        masterdata::registerComboOpener(Kind::Colour, QStringLiteral("spxxgl_add"), [&] { return goods.combo; });
        inList([](DictListWindow *list) {
            addThroughEntry(list, QStringLiteral("  绿'色 "));
            QCOMPARE(list->currentName(), QStringLiteral("绿‘色"));
            button(list, "btnExit")->click();
        });
        masterdata::openDictionaryList(Kind::Colour, goods.combo, QStringLiteral("spxxgl_add"), goods.window.get());

        QCOMPARE(callForm, QString());
        // The new colour takes the code after the two seeded ones, 100001 and 100002, so it gets
        // 100003.
        QCOMPARE(value("select color_sn from jxc_color where color_name=?", {QStringLiteral("绿‘色")}),
                 QStringLiteral("100003"));
        // Exactly one colour row has neither a short code nor a date.
        QCOMPARE(value("select count(*) from jxc_color where color_jm is null and color_date is null"),
                 QStringLiteral("1"));
        // The combo is refilled in list order: the add entry, then the newest first, with the new
        // name selected.
        QCOMPARE(items(goods.combo), (QStringList{"增加新颜色...", "绿‘色", "蓝色", "红色"}));
        QCOMPARE(goods.combo->currentText(), QStringLiteral("绿‘色"));
    }

    void deletingAColourSelectsTheFirstRemaining()
    {
        Opener goods;
        masterdata::registerComboOpener(Kind::Colour, QStringLiteral("spxxgl_modi"), [&] { return goods.combo; });
        inList([&](DictListWindow *list) {
            selectRowNamed(list, QStringLiteral("红色"));
            // Queued before the click, since the deletion asks for confirmation in a modal message
            // box.
            msg::queueAnswer(msg::Answer::Yes);
            button(list, "btnDel")->click();
            // Written back at once, and the list stays open.
            QVERIFY(list->isVisible());
            QCOMPARE(items(goods.combo), (QStringList{"增加新颜色...", "蓝色"}));
            QCOMPARE(goods.combo->currentText(), QStringLiteral("蓝色"));
        });
        masterdata::openDictionaryList(Kind::Colour, goods.combo, QStringLiteral("spxxgl_modi"), goods.window.get());
        // Only the confirmation question is shown, with no further message after the deletion.
        QCOMPARE(msg::shownTexts(), QStringList{"您确定要删除该颜色信息吗！"});
        // One of the two seeded colours remains.
        QCOMPARE(value("select count(*) from jxc_color"), QStringLiteral("1"));
    }

    void deletingAShelfWritesBackTheRowThatFollowed()
    {
        // Two shelves after the default one, so that deleting A架 leaves a row after it to move
        // onto.
        db::runSql("insert into jxc_hjxx (hj_sn,hj_name) values ('100002','A架'),('100003','B架')");
        Opener goods;
        masterdata::registerComboOpener(Kind::Shelf, QStringLiteral("cgjh_goods_add"), [&] { return goods.combo; });
        inList([&](DictListWindow *list) {
            selectRowNamed(list, QStringLiteral("A架"));
            msg::queueAnswer(msg::Answer::Yes);
            button(list, "btnDel")->click();
            QCOMPARE(list->currentName(), QStringLiteral("B架"));
        });
        masterdata::openDictionaryList(Kind::Shelf, goods.combo, QStringLiteral("cgjh_goods_add"), goods.window.get());
        // Unlike colours, shelves fill the combo in ascending code order after the add entry.
        QCOMPARE(items(goods.combo), (QStringList{"增加新货架...", "默认货架", "B架"}));
        QCOMPARE(goods.combo->currentText(), QStringLiteral("B架"));
    }

    void confirmingAnEmptyListLeavesNoSelection()
    {
        // With no units left, the combo starts with a stale "台" selected. 确定 on the empty list
        // must rewrite the combo down to the add entry with nothing selected.
        db::runSql("delete from jxc_dw");
        Opener goods;
        goods.combo->addItems({"增加新单位...", "台"});
        goods.combo->setCurrentIndex(1);
        masterdata::registerComboOpener(Kind::Unit, QStringLiteral("spxxgl_add"), [&] { return goods.combo; });
        inList([](DictListWindow *list) { button(list, "btnOK")->click(); });
        masterdata::openDictionaryList(Kind::Unit, goods.combo, QStringLiteral("spxxgl_add"), goods.window.get());
        QCOMPARE(items(goods.combo), QStringList{"增加新单位..."});
        QCOMPARE(goods.combo->currentIndex(), -1);
    }

    // An empty refusal means the deletion is allowed. Departments are refused only when a document
    // table names their own code.
    void deleteRefusals_data()
    {
        QTest::addColumn<Kind>("kind");
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("documentTable");
        QTest::addColumn<QString>("documentDepartment");
        QTest::addColumn<QString>("refusal");
        const QString inUse = QStringLiteral("该部门已经在使用，不能删除！");
        QTest::newRow("default shelf") << Kind::Shelf << "100001" << "" << "" << "默认货架不能删除！";
        QTest::newRow("other shelf") << Kind::Shelf << "100002" << "" << "" << "";
        QTest::newRow("production receipt or rework") << Kind::Department << "100002" << "jxc_scrkd" << "100002" << inUse;
        QTest::newRow("issue or return") << Kind::Department << "100003" << "jxc_bmlyd" << "100003" << inUse;
        QTest::newRow("another department's document") << Kind::Department << "100004" << "jxc_bmlyd" << "100005" << "";
        QTest::newRow("colour named by goods") << Kind::Colour << "100001" << "" << "" << "";
    }
    void deleteRefusals()
    {
        QFETCH(Kind, kind);
        QFETCH(QString, code);
        QFETCH(QString, documentTable);
        QFETCH(QString, documentDepartment);
        QFETCH(QString, refusal);
        // The document number is arbitrary. Only de_sn decides whether the department counts as in
        // use.
        if (!documentTable.isEmpty())
            db::runSql("insert into " + documentTable + " (gl_djh,de_sn) values ('LY16110310001',?)", {documentDepartment});
        // Goods store the names, not the codes: colours, units and shelves go while in use.
        db::runSql("insert into jxc_goods (g_sn,g_name,color_name,hj_name) values ('1','g','红色','默认货架')");
        // The goods row names 红色 and 默认货架, yet colour 100001 gets no refusal; the default shelf is
        // refused whatever the goods hold.
        QCOMPARE(dictionaries::deleteRefusal(kind, code), refusal);
    }

    void departmentInUseIsKeptAndUnusedDefaultGoes()
    {
        db::runSql("insert into jxc_scrkd (gl_djh,de_sn) values ('ST16110310001','100002')");
        inList([](DictListWindow *list) {
            selectRowNamed(list, QStringLiteral("生产部"));
            // No answer is queued for this click. The in-use department is refused with a message
            // before any confirmation is asked.
            button(list, "btnDel")->click();
            selectRowNamed(list, QStringLiteral("默认部门"));
            msg::queueAnswer(msg::Answer::Yes);
            // Unlike the default shelf, the default department may be deleted once it is
            // confirmed.
            button(list, "btnDel")->click();
        });
        masterdata::openDictionaryList(Kind::Department, nullptr, QString(), nullptr);
        QCOMPARE(msg::shownTexts(), (QStringList{"该部门已经在使用，不能删除！", "您确定要删除该部门信息吗！"}));
        QCOMPARE(value("select count(*) from jxc_dept where de_sn='100002'"), QStringLiteral("1"));
        QCOMPARE(value("select count(*) from jxc_dept where de_sn='100001'"), QStringLiteral("0"));
    }

    void departmentListWritesIntoTheOpenersCombo_data()
    {
        QTest::addColumn<QString>("opener");
        QTest::newRow("production receipt") << "scrk";
        QTest::newRow("defective rework") << "sctk";
        QTest::newRow("department issue") << "bmly";
        QTest::newRow("department return") << "bmth";
    }
    void departmentListWritesIntoTheOpenersCombo()
    {
        QFETCH(QString, opener);
        const QStringList names{"scrk", "sctk", "bmly", "bmth"};
        // The shared_ptrs keep all four openers alive until the end of the test, because the
        // registry lambdas hold raw combo pointers into them.
        QHash<QString, std::shared_ptr<Opener>> windows;
        for (const QString &n : names) {
            windows.insert(n, std::make_shared<Opener>());
            QComboBox *combo = windows[n]->combo;
            masterdata::registerComboOpener(Kind::Department, n, [combo] { return combo; });
        }
        inList([](DictListWindow *list) {
            selectRowNamed(list, QStringLiteral("设备部"));
            // The double click chooses the row and ends the list, just as confirming it would.
            doubleClickCurrentRow(list->grid());
        });
        QComboBox *combo = windows[opener]->combo;
        masterdata::openDictionaryList(Kind::Department, combo, opener, windows[opener]->window.get());

        // The department combo puts its add entry last, not first as colours, units and shelves
        // do.
        QCOMPARE(items(combo), (QStringList{"默认部门", "生产部", "设备部", "工程部", "其他部门", "添加新部门..."}));
        QCOMPARE(combo->currentText(), QStringLiteral("设备部"));
        // Each item carries its code: 100003 for 设备部, and "-1" for the add entry.
        QCOMPARE(getComboCode(combo, combo->currentIndex()), QStringLiteral("100003"));
        QCOMPARE(getComboCode(combo, combo->count() - 1), QStringLiteral("-1"));
        // Only the combo of the window that opened the list is written; the other three registered
        // combos stay empty.
        for (const QString &n : names)
            if (n != opener)
                QCOMPARE(windows[n]->combo->count(), 0);
    }

    void fromTheMainWindowOkJustCloses()
    {
        Opener production;
        masterdata::registerComboOpener(Kind::Department, QStringLiteral("scrk"), [&] { return production.combo; });
        // Opened as the main window opens it, by module name and with no parent or combo.
        QDialog *dept = modules::window(QStringLiteral("TF_Dept"), nullptr);
        QVERIFY(qobject_cast<TF_Dept *>(dept));
        testenv::whenModal([](QWidget *w) { button(w, "btnOK")->click(); });
        QCOMPARE(dept->exec(), int(QDialog::Accepted));
        // A registered production combo exists, but 确定 from the main window writes nothing into
        // it.
        QCOMPARE(production.combo->count(), 0);
        // The production windows open this same kept window.
        QCOMPARE(masterdata::dictionaryList(Kind::Department, production.window.get()), dept);
    }

    void departmentAddAndModify()
    {
        inList([](DictListWindow *list) {
            // The modify button is expected to be visible in the department list.
            QVERIFY(button(list, "btnModi")->isVisible());
            // The column holds 16 characters: the field takes no more.
            addThroughEntry(list, QStringLiteral("一二三四五六七八九十一二三四五六七八"));
            QCOMPARE(list->currentName(), QStringLiteral("一二三四五六七八九十一二三四五六"));
            // The mode reads empty once the add has finished, and "modi" while the modify dialog
            // is open.
            QCOMPARE(seleMode, QString());
            testenv::whenModal([](QWidget *w) {
                auto *entry = qobject_cast<TF_Dept_Sele *>(w);
                QVERIFY(entry);
                QCOMPARE(seleMode, QStringLiteral("modi"));
                QCOMPARE(entry->tname()->text(), QStringLiteral("一二三四五六七八九十一二三四五六"));
                entry->tname()->setText(QStringLiteral(" 销售部 "));
                QTest::keyClick(entry, Qt::Key_F5);
            });
            button(list, "btnModi")->click();
            QCOMPARE(list->currentName(), QStringLiteral("销售部"));
        });
        masterdata::openDictionaryList(Kind::Department, nullptr, QString(), nullptr);
        // The added department took code 100006 after the five seeded ones. Modifying renamed it
        // in place, so the count stays at six rather than growing to seven.
        QCOMPARE(value("select de_sn from jxc_dept where de_name=?", {QStringLiteral("销售部")}), QStringLiteral("100006"));
        QCOMPARE(value("select count(*) from jxc_dept"), QStringLiteral("6"));
    }

    void emptyNameIsRefused_data()
    {
        QTest::addColumn<Kind>("kind");
        QTest::addColumn<QString>("message");
        QTest::addColumn<int>("maxLength");
        QTest::newRow("colour") << Kind::Colour << "颜色名称必须填写！" << 16;
        // Units allow 32 characters; the other three dictionaries allow 16.
        QTest::newRow("unit") << Kind::Unit << "单位名称必须填写！" << 32;
        QTest::newRow("shelf") << Kind::Shelf << "货架名称必须填写！" << 16;
        QTest::newRow("department") << Kind::Department << "部门名称必须填写！" << 16;
    }
    void emptyNameIsRefused()
    {
        QFETCH(Kind, kind);
        QFETCH(QString, message);
        QFETCH(int, maxLength);
        // The count query is built from the spec's table, so one test body covers all four
        // dictionaries.
        const QString count = "select count(*) from " + dictionaries::spec(kind).table;
        const QString before = value(count);
        inList([&](DictListWindow *list) {
            testenv::whenModal([&](QWidget *w) {
                auto *entry = qobject_cast<DictEntryDialog *>(w);
                QVERIFY(entry);
                QCOMPARE(entry->objectName(), dictionaries::spec(kind).entryClass);
                QCOMPARE(charlimit::maxChars(entry->tname()), maxLength);
                // A name of only spaces counts as empty. The dialog shows the message and stays
                // open, and Escape then closes it without saving.
                entry->tname()->setText(QStringLiteral("   "));
                QTest::keyClick(entry, Qt::Key_F5);
                QVERIFY(entry->isVisible());   // stays open
                QTest::keyClick(entry, Qt::Key_Escape);
            });
            button(list, "btnAdd")->click();
        });
        masterdata::openDictionaryList(kind, nullptr, QString(), nullptr);
        QCOMPARE(msg::shownTexts(), QStringList{message});
        // Nothing was inserted by the refused save.
        QCOMPARE(value(count), before);
    }

    void entryDialogStartsEmptyOrKeepsItsText_data()
    {
        QTest::addColumn<Kind>("kind");
        QTest::addColumn<QString>("startText");
        QTest::newRow("colour empties") << Kind::Colour << "";
        QTest::newRow("unit empties") << Kind::Unit << "";
        QTest::newRow("shelf keeps") << Kind::Shelf << "甲架";
        QTest::newRow("department keeps") << Kind::Department << "甲架";
    }
    // After one name has been added, a second 增加 opens an entry dialog that starts empty for
    // colours and units but keeps the last typed text for shelves and departments.
    void entryDialogStartsEmptyOrKeepsItsText()
    {
        QFETCH(Kind, kind);
        QFETCH(QString, startText);
        QString seen;
        inList([&](DictListWindow *list) {
            addThroughEntry(list, QStringLiteral("甲架"));
            // Registered after the first add has returned, so it handles the second entry dialog
            // and not the first.
            testenv::whenModal([&](QWidget *w) {
                seen = qobject_cast<DictEntryDialog *>(w)->tname()->text();
                QTest::keyClick(w, Qt::Key_Escape);
            });
            button(list, "btnAdd")->click();
        });
        masterdata::openDictionaryList(kind, nullptr, QString(), nullptr);
        QCOMPARE(seen, startText);
    }
};

// QTEST_MAIN builds the application and runs every private slot in declaration order. The moc
// include is needed because the Q_OBJECT class is declared in this .cpp.
QTEST_MAIN(TestDictionaries)
#include "tst_dictionaries.moc"
