/*
 * A one-field name dialog whose captions, label, length limit and messages all come from the
 * dictionary's Spec. The owning list calls setCurrentRow, runs the dialog with exec and reads
 * savedId after Accepted. Each showing resets savedId and prepares the field through FormActivate.
 * A save either renames the handed-over row or adds a new one through the dictionaries functions.
 */
#include "masterdata/dictentry.h"
#include "ui_dictentry.h"

#include "core/session/session.h"
#include "platform/system/messages.h"
#include "platform/widgets/charlimit.h"

#include <QKeyEvent>

DictEntryDialog::DictEntryDialog(dictionaries::Kind kind, QWidget *parent)
    : QDialog(parent), ui(new Ui::DictEntryDialog), m_kind(kind)
{
    ui->setupUi(this);
    const dictionaries::Spec &s = dictionaries::spec(kind);
    setObjectName(s.entryClass);
    setWindowTitle(s.entryCaption);
    ui->lName->setText(s.entryLabel);
    charlimit::setMaxChars(ui->tname, s.entryMaxLength);
    connect(ui->btnSave, &QPushButton::clicked, this, &DictEntryDialog::btnSaveClick);
    connect(ui->btnExit, &QPushButton::clicked, this, &DictEntryDialog::btnExitClick);
}

DictEntryDialog::~DictEntryDialog() { delete ui; }

QLineEdit *DictEntryDialog::tname() const { return ui->tname; }

void DictEntryDialog::setCurrentRow(qint64 id, const QString &name)
{
    m_currentId = id;
    m_currentName = name;
}

// Only a list with its own "修改" hands a job over, through seleMode.
bool DictEntryDialog::modifying() const
{
    return dictionaries::spec(m_kind).hasModify && seleMode == QLatin1String("modi");
}

void DictEntryDialog::showEvent(QShowEvent *e)
{
    QDialog::showEvent(e);
    FormActivate();
}

void DictEntryDialog::FormActivate()
{
    // Reset on every showing, so savedId only ever reports a save made during this showing.
    m_savedId = 0;
    // Modifying fills in the row's current name. Adding empties the field, unless the Spec keeps
    // whatever was typed on the previous use.
    if (modifying())
        ui->tname->setText(m_currentName);
    else if (!dictionaries::spec(m_kind).entryKeepsText)
        ui->tname->clear();
    ui->tname->setFocus();
}

void DictEntryDialog::btnSaveClick()
{
    const dictionaries::Spec &s = dictionaries::spec(m_kind);
    // A name of only spaces counts as empty. The untrimmed text is passed on, and storedName trims
    // it when it is written.
    if (ui->tname->text().trimmed().isEmpty()) {
        msg::showInfo(s.emptyNameMessage, this);
        return;
    }
    if (modifying()) {
        if (const QString refusal = dictionaries::renameEntry(m_kind, m_currentId, ui->tname->text());
            !refusal.isEmpty()) {
            msg::showInfo(refusal, this);
            return;
        }
        m_savedId = m_currentId;
    } else {
        m_savedId = dictionaries::addEntry(m_kind, ui->tname->text());
    }
    accept();
}

void DictEntryDialog::btnExitClick() { reject(); }

void DictEntryDialog::keyPressEvent(QKeyEvent *e)
{
    if (e->key() == Qt::Key_F5) {
        btnSaveClick();
        return;
    }
    if (e->key() == Qt::Key_Escape) {
        btnExitClick();
        return;
    }
    QDialog::keyPressEvent(e);
}
