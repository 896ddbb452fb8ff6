#pragma once
// The key and name edits of pending pages and report windows: they refuse the characters
// ! % & ' , = ? [ \ ] ^ " @ whether typed or pasted (the text still passes the sanitiser
// before it reaches SQL).

#include <QLineEdit>

class SearchEdit : public QLineEdit
{
    Q_OBJECT
public:
    explicit SearchEdit(QWidget *parent = nullptr);
    static const QString &refusedCharacters();
};
