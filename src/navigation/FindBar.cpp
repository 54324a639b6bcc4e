/*
 * Lays out the find bar and turns its buttons and keys into signals; it does no searching itself.
 * The owner listens for changed text and for next or previous requests, and hands back the count
 * to display. Keys typed in the text box pass through an event filter first, which gives Enter and
 * Esc the same effect as the buttons.
 */
#include "navigation/FindBar.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>

FindBar::FindBar(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("FindBar"));
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(4, 2, 4, 2);
    row->setSpacing(4);
    row->addWidget(new QLabel(QStringLiteral("查找:"), this));
    m_edit = new QLineEdit(this);
    m_edit->setObjectName(QStringLiteral("FindEdit"));
    m_edit->setClearButtonEnabled(true);
    row->addWidget(m_edit, 1);
    // Each call also appends to the row, so the order of the calls is the order on screen, with
    // the count label placed between the next and close buttons.
    auto button = [&](const char *name, const QString &caption, const QString &hint) {
        auto *b = new QToolButton(this);
        b->setObjectName(QLatin1StringView(name));
        b->setText(caption);
        b->setToolTip(hint);
        b->setAutoRaise(true);
        // A click leaves the focus in the text box, so Enter and Esc go on working there.
        b->setFocusPolicy(Qt::NoFocus);
        row->addWidget(b);
        return b;
    };
    QToolButton *previous = button("FindPrevious", QStringLiteral("上一个"), QStringLiteral("查找上一个 (Shift+F3)"));
    QToolButton *next = button("FindNext", QStringLiteral("下一个"), QStringLiteral("查找下一个 (F3)"));
    m_count = new QLabel(QStringLiteral("0 / 0"), this);
    m_count->setObjectName(QStringLiteral("FindCount"));
    // Room for short counts, so the close button and the text box don't shift as the numbers
    // change.
    m_count->setMinimumWidth(70);
    m_count->setAlignment(Qt::AlignCenter);
    row->addWidget(m_count);
    QToolButton *close = button("FindClose", QStringLiteral("×"), QStringLiteral("关闭 (Esc)"));

    m_edit->installEventFilter(this);
    connect(m_edit, &QLineEdit::textChanged, this, &FindBar::textChanged);
    connect(previous, &QToolButton::clicked, this, &FindBar::previousAsked);
    connect(next, &QToolButton::clicked, this, &FindBar::nextAsked);
    connect(close, &QToolButton::clicked, this, &FindBar::close);
    // Hidden explicitly, so showing the parent does not reveal the bar; open() does.
    hide();
}

QString FindBar::text() const
{
    return m_edit->text();
}

void FindBar::open()
{
    show();
    m_edit->setFocus(Qt::ShortcutFocusReason);
    // Opening a bar that is already visible selects the text again, so typing replaces the old
    // search.
    m_edit->selectAll();
}

void FindBar::setCountText(const QString &text)
{
    m_count->setText(text);
}

void FindBar::close()
{
    hide();
    emit closed();
}

bool FindBar::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_edit && event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        // Qt reports the main Enter key as Key_Return and the keypad's as Key_Enter.
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            if (key->modifiers() & Qt::ShiftModifier)
                emit previousAsked();
            else
                emit nextAsked();
            // Consumes the key, so neither the text box nor a parent widget acts on it too.
            return true;
        }
        if (key->key() == Qt::Key_Escape) {
            close();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}
