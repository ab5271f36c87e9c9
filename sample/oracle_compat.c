/* Oracle functions for SQLite, so the queries written for Oracle run on the
 * SQLite test and sample databases. Loaded by the SQLite ODBC driver through
 * the DSN's LoadExt; the entry point follows SQLite's rule for the file
 * name "oraclecompat".
 *
 * to_date(text, 'YYYYMMDD') gives the day as 'YYYY-MM-DD' text, the form in
 * which these databases store dates. NULL gives NULL; text that is not eight
 * digits of a real day, or any other format, is an error, as on Oracle. */
#include <sqlite3ext.h>
SQLITE_EXTENSION_INIT1

#include <string.h>

static int is_leap(int year)
{
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

static int days_in_month(int year, int month)
{
    static const int days[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return days[month - 1] + (month == 2 && is_leap(year) ? 1 : 0);
}

static int format_is_yyyymmdd(const unsigned char* format)
{
    static const char expected[] = "YYYYMMDD";
    size_t i;
    if (format == NULL || strlen((const char*)format) != 8) {
        return 0;
    }
    for (i = 0; i < 8; ++i) {
        unsigned char c = format[i];
        if (c >= 'a' && c <= 'z') {
            c = (unsigned char)(c - 'a' + 'A');
        }
        if (c != (unsigned char)expected[i]) {
            return 0;
        }
    }
    return 1;
}

static void to_date(sqlite3_context* context, int argc, sqlite3_value** argv)
{
    const unsigned char* text;
    int digits[8];
    int i, year, month, day;
    char iso[11];

    if (sqlite3_value_type(argv[0]) == SQLITE_NULL || sqlite3_value_type(argv[1]) == SQLITE_NULL) {
        sqlite3_result_null(context);
        return;
    }
    if (!format_is_yyyymmdd(sqlite3_value_text(argv[1]))) {
        sqlite3_result_error(context, "to_date: only the format 'YYYYMMDD' is supported", -1);
        return;
    }
    text = sqlite3_value_text(argv[0]);
    if (text == NULL || sqlite3_value_bytes(argv[0]) != 8) {
        sqlite3_result_error(context, "to_date: the text does not match the format 'YYYYMMDD'", -1);
        return;
    }
    for (i = 0; i < 8; ++i) {
        if (text[i] < '0' || text[i] > '9') {
            sqlite3_result_error(context, "to_date: the text does not match the format 'YYYYMMDD'", -1);
            return;
        }
        digits[i] = text[i] - '0';
    }
    year = digits[0] * 1000 + digits[1] * 100 + digits[2] * 10 + digits[3];
    month = digits[4] * 10 + digits[5];
    day = digits[6] * 10 + digits[7];
    if (year < 1 || month < 1 || month > 12 || day < 1 || day > days_in_month(year, month)) {
        sqlite3_result_error(context, "to_date: not a valid day", -1);
        return;
    }
    (void)argc;
    sqlite3_snprintf(sizeof iso, iso, "%04d-%02d-%02d", year, month, day);
    sqlite3_result_text(context, iso, 10, SQLITE_TRANSIENT);
}

#ifdef _WIN32
__declspec(dllexport)
#endif
int sqlite3_oraclecompat_init(sqlite3* db, char** errorMessage, const sqlite3_api_routines* api)
{
    (void)errorMessage;
    SQLITE_EXTENSION_INIT2(api);
    return sqlite3_create_function(db, "to_date", 2, SQLITE_UTF8 | SQLITE_DETERMINISTIC, NULL,
                                   to_date, NULL, NULL);
}
