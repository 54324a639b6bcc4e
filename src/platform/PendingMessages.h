#pragma once

// Lets the window repaint and queued work run during a long step (an open, an export) without
// letting the user start a second one: user input waits.
void letPendingMessagesRun();
