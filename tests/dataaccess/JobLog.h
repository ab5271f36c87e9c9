#pragma once
// Records the log lines a job object emits (level, message, method), in
// order, for the lifetime of the recorder. The job must outlive it.

#include <string>
#include <vector>

#include <QMetaObject>
#include <QObject>
#include <QString>

#include "writer/TaskBase.h"

class JobLog {
public:
    struct Line {
        int level;
        std::string message;
        std::string method;
    };

    explicit JobLog(TaskBase& job)
    {
        connection_ = QObject::connect(&job, &TaskBase::writeLog,
                                       [this](int level, const QString& message, const QString& method) {
                                           lines.push_back({level, message.toLatin1().toStdString(),
                                                            method.toLatin1().toStdString()});
                                       });
    }
    ~JobLog() { QObject::disconnect(connection_); }
    JobLog(const JobLog&) = delete;
    JobLog& operator=(const JobLog&) = delete;

    bool Has(int level, const std::string& message) const
    {
        for (const Line& line : lines) {
            if (line.level == level && line.message == message) {
                return true;
            }
        }
        return false;
    }

    // True when some line at any level holds the text.
    bool Mentions(const std::string& text) const
    {
        for (const Line& line : lines) {
            if (line.message.find(text) != std::string::npos) {
                return true;
            }
        }
        return false;
    }

    std::vector<Line> lines;

private:
    QMetaObject::Connection connection_;
};
