/*
 * Turns a request into a modal box and the button pressed into an Answer, unless an installed
 * handler answers first. The helpers for notices, errors and questions only fill in a request and
 * go through show(), so one handler covers them too.
 */
#include "platform/MessageBoxes.h"

#include <QMessageBox>

namespace MessageBoxes {
namespace {
// Empty until setHandler() fills it, which makes show() use real boxes.
Handler &installedHandler()
{
    static Handler handler;
    return handler;
}

QMessageBox::Icon toQtIcon(Icon icon)
{
    switch (icon) {
    case Icon::Information:
        return QMessageBox::Information;
    case Icon::Error:
        return QMessageBox::Critical;
    case Icon::Question:
        return QMessageBox::Question;
    }
    return QMessageBox::NoIcon;
}
} // namespace

void setHandler(Handler handler)
{
    // Setting an empty handler brings the real boxes back.
    installedHandler() = std::move(handler);
}

Answer show(QWidget *parent, const Request &request)
{
    // The handler gets the request untouched, with CR LF still in its text.
    if (installedHandler())
        return installedHandler()(request);
    // The texts carry Windows line breaks; one CR LF is one break on screen.
    QString shown = request.text;
    shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    QMessageBox box(toQtIcon(request.icon), request.caption, shown,
                    request.buttons == Buttons::YesNo ? (QMessageBox::Yes | QMessageBox::No) : QMessageBox::Ok, parent);
    const int result = box.exec();
    if (request.buttons == Buttons::Ok)
        return Answer::Ok;
    // Whatever is not Yes counts as No, including a box dismissed with Escape.
    return result == QMessageBox::Yes ? Answer::Yes : Answer::No;
}

void notice(QWidget *parent, const QString &text)
{
    show(parent, {text, QStringLiteral("提示"), Icon::Information, Buttons::Ok});
}

void error(QWidget *parent, const QString &text)
{
    show(parent, {text, QStringLiteral("错误"), Icon::Error, Buttons::Ok});
}

bool ask(QWidget *parent, const QString &text)
{
    return show(parent, {text, QStringLiteral("确认"), Icon::Question, Buttons::YesNo}) == Answer::Yes;
}

} // namespace MessageBoxes
