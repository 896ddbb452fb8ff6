#pragma once
// The skin chooser and the skins: each operator's look of every window, a Qt style sheet
// from skinfiles/<name>.skinres beside the program.

#include <QDialog>
#include <QStringList>

namespace Ui { class TF_Skin; }

namespace skins {
// The names the chooser offers, in its order.
const QStringList &names();
// The skin of an operator without a stored one.
QString defaultName();
// The style sheet file of a skin.
QString filePath(const QString &name);
// Loads the skin's style sheet for the whole program. A missing or unreadable file keeps
// the current look (false).
bool apply(const QString &name);
// The skin stored for the operator, storing the default first when there is none.
QString storedFor(const QString &operatorName);
// The skin in force ("" before any).
QString current();
} // namespace skins

class TF_Skin : public QDialog
{
    Q_OBJECT
public:
    explicit TF_Skin(QWidget *parent = nullptr);
    ~TF_Skin() override;

    void ChangeSkin(const QString &name);
    // Applies the current operator's skin.
    void setAdminSkin();

public slots:
    void FormActivate();
    void comSkinPropertiesChange();
    void btnOKClick();

protected:
    void showEvent(QShowEvent *e) override;

private:
    Ui::TF_Skin *ui;
    bool m_filling = false;
};

extern TF_Skin *F_Skin;
