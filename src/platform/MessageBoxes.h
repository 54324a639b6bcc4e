#pragma once

#include <QString>

#include <functional>

class QWidget;

// Every message box of the reader goes through here, so tests can answer them without a modal loop.
namespace MessageBoxes {

enum class Icon { Information, Error, Question };
enum class Buttons { Ok, YesNo };
enum class Answer { Ok, Yes, No };

struct Request {
    QString text;
    QString caption;
    Icon icon;
    Buttons buttons;
};

// Shows the box (or hands it to the installed handler) and gives the answer.
Answer show(QWidget *parent, const Request &request);

// Notice: caption "提示", information icon, OK.
void notice(QWidget *parent, const QString &text);
// Failure: caption "错误", error icon, OK.
void error(QWidget *parent, const QString &text);
// Question: caption "确认", question icon, Yes and No. True on Yes.
bool ask(QWidget *parent, const QString &text);

// Test seam: while a handler is set, no box is shown and the handler answers instead.
using Handler = std::function<Answer(const Request &)>;
void setHandler(Handler handler);

} // namespace MessageBoxes
