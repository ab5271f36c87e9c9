/*
 * Implements the log levels, the check that turns a severe message into an exception, and the log
 * file. LogF and LogV format the text and pass it to Log, which calls the virtual Write and then
 * may throw. XLogFile::Write opens, appends and closes the file for each message once Start has
 * created textFile, and prints to standard output until then.
 */
#include "utility/XLog.h"

#include <cstdio>
#include <string>

#include "platform/Clock.h"
#include "platform/Locale.h"
#include "utility/XDateTime.h"
#include "utility/XException.h"
#include "utility/XTextFile.h"

namespace {

constexpr std::size_t kLogTextSize = 2049;

const char* const kLevelNames[] = {"Proprietary", "Verbose", "Debug", "Time",  "Info", "Progress",
                                   "Note",        "Warning", "Error", "Fatal", "None"};

constexpr int kNoteLevel = 6;

}  // namespace

XLogFile gLibraryLog;

const char* LogLevelName(int level)
{
    // The bound is the last index of kLevelNames and must move with the table.
    if (level < 0 || level > 10) {
        return "Unknown";
    }
    return kLevelNames[level];
}

void XLog::Start()
{
    Stop();
}

const char* XLog::Log(int level, const char* text)
{
    if (level >= minLevel) {
        Write(level, text);
    }
    // Checked apart from minLevel and after the write: the message is logged before the throw, and
    // a level below minLevel can still throw.
    if (level >= throwLevel) {
        throw XException(text, 0);
    }
    return text;
}

const char* XLog::LogF(int level, const char* format, ...)
{
    va_list arguments;
    va_start(arguments, format);
    const char* text = LogV(level, format, arguments);
    va_end(arguments);
    return text;
}

const char* XLog::LogV(int level, const char* format, va_list arguments)
{
    char text[kLogTextSize];
    {
        platform::CLocaleScope cLocale;
        if (std::vsnprintf(text, sizeof text, format, arguments) < 0) {
            text[0] = '\0';
        }
    }
    // Keeps the text alive after the local buffer is gone. The returned pointer is valid until the
    // next LogF or LogV on this object.
    formatted_ = text;
    return Log(level, formatted_.CStr());
}

XLogFile::XLogFile() = default;

XLogFile::~XLogFile() = default;

void XLogFile::OpenWithFallback(XTextFile& file, int mode)
{
    try {
        file.XFile::Open(logFile, mode, false);
    } catch (const XException& e) {
        const XString failure = e.what();
        // Changes logFile itself, so later messages go to the new name too. The second Open is
        // outside the try block, so its failure reaches the caller.
        logFile.SetName(logFile.MakeUniqueName().CStr());
        file.XFile::Open(logFile, mode, false);
        file.Write("XLogFile::Start(): ");
        file.Write(failure);
        file.Write("\r\n");
    }
}

void XLogFile::Start()
{
    Stop();
    textFile = std::make_unique<XTextFile>("", '\t', "", "");
    OpenWithFallback(*textFile, XFile::kModeWrite);
    textFile->Write(title);
    textFile->Write("\r\n");
    textFile->Write(XDateTime::Now().Format("WWW, MMM DD, YYYY: HH:NN:SS AA"));
    textFile->Write("\r\nOS: ");
    textFile->Write(GetOSName());
    textFile->Write("\r\n\r\n");
    textFile->Flush();
    // Closed but not destroyed: a non-null textFile is what tells Write that logging to the file
    // has started.
    textFile->Close();
}

void XLogFile::Stop()
{
    textFile.reset();
}

// True once a path is set, whether or not Start has run.
bool XLogFile::HasFile() const
{
    return logFile.path[0] != '\0';
}

void XLogFile::Write(int level, const char* text)
{
    if (suppressed) {
        return;
    }
    if (!textFile) {
        if (level == kNoteLevel) {
            std::printf("%s\n", text);
        } else {
            // Pads short names to seven characters, as in "[Info   ] text"; longer ones such as
            // "Progress" are not cut.
            std::printf("[%-7s] %s\n", LogLevelName(level), text);
        }
        std::fflush(stdout);
        return;
    }
    OpenWithFallback(*textFile, XFile::kModeWrite | XFile::kModeAppend);
    textFile->Write(text);
    textFile->Write("\r\n");
    textFile->Flush();
    textFile->Close();
}

const char* GetOSName()
{
    static const std::string name = platform::OperatingSystemName();
    return name.c_str();
}
