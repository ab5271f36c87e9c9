/*
 * Reads the month and day names of the user's locale as Windows-1252 text, and switches a thread
 * to the "C" locale for the length of a scope. Both use one shared "C" locale object: the names
 * fall back on it, and the scope installs it. The process-wide locale is never changed.
 */
#include "platform/Locale.h"

#include <cstring>
#include <iconv.h>
#include <langinfo.h>
#include <locale.h>

#include "platform/CodePage.h"

namespace platform {
namespace {

// Owns a locale_t.
class LocaleHandle {
public:
    explicit LocaleHandle(locale_t handle) : handle_(handle) {}
    ~LocaleHandle()
    {
        // newlocale returns a null handle on failure, which freelocale must not be given.
        if (handle_ != locale_t{}) {
            freelocale(handle_);
        }
    }
    LocaleHandle(const LocaleHandle&) = delete;
    LocaleHandle& operator=(const LocaleHandle&) = delete;
    locale_t get() const { return handle_; }

private:
    locale_t handle_;
};

// Text in the locale's own code set to Windows-1252, through UTF-8.
std::string ToCp1252(const char* text, const char* codeSet)
{
    // ANSI_X3.4-1968 is glibc's name for ASCII, whose bytes are already valid UTF-8.
    if (std::strcmp(codeSet, "UTF-8") == 0 || std::strcmp(codeSet, "ANSI_X3.4-1968") == 0) {
        return Cp1252FromUtf8(text);
    }
    iconv_t converter = iconv_open("UTF-8", codeSet);
    if (converter == reinterpret_cast<iconv_t>(-1)) {
        return Cp1252FromUtf8(text);
    }
    // Leaves room for four UTF-8 bytes per input byte. "März" in ISO-8859-1 has 4 bytes and gets
    // 16; 5 are written, outLeft ends at 11, and the resize below cuts the string to 5.
    std::string utf8(std::strlen(text) * 4, '\0');
    char* in = const_cast<char*>(text);
    size_t inLeft = std::strlen(text);
    char* out = utf8.data();
    size_t outLeft = utf8.size();
    iconv(converter, &in, &inLeft, &out, &outLeft);
    iconv_close(converter);
    utf8.resize(utf8.size() - outLeft);
    return Cp1252FromUtf8(utf8);
}

locale_t CLocale()
{
    // Made on first use and kept until the process exits, since a scope may have it installed at
    // any time.
    static LocaleHandle c(newlocale(LC_ALL_MASK, "C", locale_t{}));
    return c.get();
}

}  // namespace

DateNames ReadDateNames()
{
    // The empty name takes the locale from the environment. LC_CTYPE is loaded along with LC_TIME
    // so that CODESET describes the encoding of the names. The handle must live until the last
    // name is copied, because the strings belong to the locale.
    LocaleHandle user(newlocale(LC_TIME_MASK | LC_CTYPE_MASK, "", locale_t{}));
    const locale_t names = user.get() != locale_t{} ? user.get() : CLocale();
    const char* codeSet = nl_langinfo_l(CODESET, names);

    static constexpr nl_item kMonths[12] = {MON_1, MON_2, MON_3, MON_4,  MON_5,  MON_6,
                                            MON_7, MON_8, MON_9, MON_10, MON_11, MON_12};
    // nl_langinfo counts from Sunday; the system counts from Monday.
    static constexpr nl_item kDays[7] = {DAY_2, DAY_3, DAY_4, DAY_5, DAY_6, DAY_7, DAY_1};

    DateNames result;
    for (int m = 0; m < 12; ++m) {
        result.months[m] = ToCp1252(nl_langinfo_l(kMonths[m], names), codeSet);
    }
    for (int d = 0; d < 7; ++d) {
        result.days[d] = ToCp1252(nl_langinfo_l(kDays[d], names), codeSet);
    }
    return result;
}

// uselocale affects the calling thread only and returns what was set before. The scope must
// therefore end on the thread that began it, and nested scopes must end in reverse order.
CLocaleScope::CLocaleScope() : previous_(uselocale(CLocale())) {}

CLocaleScope::~CLocaleScope()
{
    uselocale(static_cast<locale_t>(previous_));
}

}  // namespace platform
