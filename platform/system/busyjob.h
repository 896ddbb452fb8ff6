#pragma once
// A job too long to run on the user-interface thread in silence (the integrity check of
// large books at start-up). It runs on a thread of its own; a job that ends within a
// moment is simply waited for, so nothing else happens meanwhile. One that takes longer
// gets a small application-modal window saying what is being done, with a running bar,
// and this thread keeps its windows painted (typing and clicks wait) until the job ends.
// The job must not touch this thread's objects, database connections included.

#include <QString>
#include <functional>

namespace busyjob {

// Runs job and returns when it has ended; rethrows what it threw. Without a widget
// application (a console tool) it runs right here.
void run(const QString &text, const std::function<void()> &job);

// How long a job may run before its window shows (500 ms unless set; tests set 0).
void setShowDelay(int ms);

} // namespace busyjob
