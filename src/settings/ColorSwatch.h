#pragma once

#include <QColor>
#include <QFrame>

// A small flat panel whose own colour is the value being edited; a click (or Space when it has
// the focus) asks for a new colour through the clicked signal.
class ColorSwatch final : public QFrame
{
    Q_OBJECT
public:
    explicit ColorSwatch(QWidget *parent = nullptr);

    QColor color() const;
    void setColor(const QColor &color);
    // Offers the colour dialog at the current colour; a confirmed choice becomes the colour.
    bool pickColor(const QString &dialogName = QString());

signals:
    void clicked();

protected:
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    QColor m_color;
};
