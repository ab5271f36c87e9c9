#pragma once
// The task's log as the attendance cache code writes it.

#include "attendance/AttendanceCache.h"
#include "writer/TaskBase.h"

class TaskLogSink : public Attendance::LogSink {
public:
    explicit TaskLogSink(TaskBase& task) : task_(task) {}
    void Log(int level, const XString& message, const XString& method) override { task_.Log(level, message, method); }

private:
    TaskBase& task_;
};
