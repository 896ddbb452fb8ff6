#pragma once
// A label that stands for a web address: underlined, a hand cursor, and a click opens the
// address with the desktop's browser.

#include <QLabel>

class UrlLabel : public QLabel
{
    Q_OBJECT
public:
    explicit UrlLabel(QWidget *parent = nullptr);
    void setUrl(const QString &url) { m_url = url; }
    QString url() const { return m_url; }

signals:
    void clicked();

protected:
    void mouseReleaseEvent(QMouseEvent *e) override;
    // Reached by Tab, it opens with Enter or Space like a click and shows its focus.
    void keyPressEvent(QKeyEvent *e) override;
    void paintEvent(QPaintEvent *e) override;

private:
    void activate();

    QString m_url;
};
