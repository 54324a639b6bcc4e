#pragma once

#include <QAbstractScrollArea>

// The scrolling stack of page sheets (the page view).
class PageView final : public QAbstractScrollArea
{
    Q_OBJECT
public:
    explicit PageView(QWidget *parent = nullptr);

    void setViewColor(const QColor &color);
    QColor viewColor() const;

signals:
    void focusEntered();
    void focusLeft();

protected:
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;

private:
    QColor m_viewColor;
};
