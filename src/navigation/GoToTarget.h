#pragma once

#include <QString>

// What the go-to box asks for: a page number (1..pages) or a percentage of the book ("50%").
struct GoToTarget
{
    int page = -1; // 0-based; -1 when the input names no page
    QString error; // for the user when it names none

    static GoToTarget parse(const QString &input, int pages);
};
