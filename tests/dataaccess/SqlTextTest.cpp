/*
 * Checks, character by character, the SQL text that ODBCDataAccess builds and the date literal it
 * writes for a database type. Rows of a table each pair a function, which declares tables, fields
 * and conditions on a fresh object, with the expected statement; one parameterized test builds the
 * text in the chosen style and compares the two. The date literals work the same way from a second
 * table. Single tests after each table cover what a row cannot express, such as what a build
 * leaves behind in the plan, its log lines and its exceptions.
 */
#include "dataaccess/ODBCDataAccess.h"

#include <ostream>
#include <string>

#include <gtest/gtest.h>

#include "JobLog.h"
#include "attendance/AttendanceFill.h"
#include "support/TestSupport.h"
#include "utility/XException.h"

namespace {

// An empty alias makes the table's name stand in for it, so fields of T are written as T.F. The
// order of calls matters: the list style names the tables in FROM in the order they were added.
ODBCTable* Table(ODBCDataAccess& db, const char* name, const char* alias)
{
    return static_cast<ODBCTable*>(db.AddTable(name, name, alias, true));
}

// Fields appear in the select list in the order of these calls, even when they belong to different
// tables, so moving a call changes the expected text.
ODBCField* Field(ODBCDataAccess& db, ODBCTable* table, const char* name)
{
    return db.AddQueryField(table, name, true);
}

// Compares two fields. In join style such a pair becomes the ON part of an INNER JOIN; in list
// style it goes to WHERE.
void Join(ODBCDataAccess& db, ODBCField* left, ODBCField* right, const char* conjunction,
          int level)
{
    db.AddCondition(left, right, ODBCConjunction(conjunction), ODBCOperator("="), level);
}

// Compares a field with a value that is written as given, so a text value must bring its own
// quotes, as in 'Y'.
void Where(ODBCDataAccess& db, ODBCField* field, const char* conjunction, const char* op,
           const char* value, int level)
{
    db.AddCondition(field, ODBCConjunction(conjunction), ODBCOperator(op), ODBCValue(value), level);
}

// The engine's school list on the newer layout.
void SchoolList(ODBCDataAccess& db)
{
    db.useDistinct = true;
    ODBCTable* school = Table(db, "SCH_BASE", "schoolBase");
    ODBCTable* stuSchool = Table(db, "STU_SCHOOL", "stuSchool");
    // Added before the fields of SCH_BASE, so FK_SCHOOL leads the select list although its table
    // was declared second.
    ODBCField* fkSchool = Field(db, stuSchool, "FK_SCHOOL");
    ODBCField* pkId = Field(db, school, "PK_ID");
    Field(db, school, "SCHOOL");
    Field(db, school, "NAME");
    ODBCField* active = Field(db, school, "ACTIVE");
    // The left field belongs to STU_SCHOOL. The join style starts FROM with that table and joins
    // SCH_BASE to it, while the list style keeps the declared order with SCH_BASE first.
    Join(db, fkSchool, pkId, "AND", 0);
    Where(db, active, "AND", "=", "'Y'", 0);
}

// One table T (alias = name) with fields F, G and H.
struct Single {
    // Members are initialized in the order of their declaration, not of this list. The table must
    // stay declared before the fields that use it, and f, g, h in that order give the select list
    // T.F, T.G, T.H.
    explicit Single(ODBCDataAccess& db)
        : table(Table(db, "T", "")), f(Field(db, table, "F")), g(Field(db, table, "G")),
          h(Field(db, table, "H"))
    {
    }
    ODBCTable* table;
    ODBCField* f;
    ODBCField* g;
    ODBCField* h;
};

// Chooses the builder under test: kList runs BuildQuery, kJoin runs BuildAnsiJoinQuery.
enum class Style { kList, kJoin };

struct SqlCase {
    const char* name;
    Style style;
    // A plain function pointer, so the lambdas in the table must not capture anything. All they
    // need comes in through db.
    void (*declare)(ODBCDataAccess& db);
    const char* sql;
};

// GoogleTest finds this by argument lookup and prints the case's name in place of the raw bytes of
// the struct.
void PrintTo(const SqlCase& c, std::ostream* os) { *os << c.name; }

class SqlText : public ::testing::TestWithParam<SqlCase> {};

TEST_P(SqlText, RendersThePlanCharacterForCharacter)
{
    const SqlCase& c = GetParam();
    ODBCDataAccess db(0);
    c.declare(db);
    const XString sql = c.style == Style::kList ? db.BuildQuery() : db.BuildAnsiJoinQuery();
    // The right side is a std::string, so this compares contents and not addresses. Doubled and
    // trailing blanks count too.
    EXPECT_EQ(c.sql, ToStd(sql));
    db.ClearQuery();
}

const SqlCase kSqlCases[] = {
    {"WorkedExampleJoinStyle", Style::kJoin, SchoolList,
     "SELECT DISTINCT stuSchool.FK_SCHOOL, schoolBase.PK_ID, schoolBase.SCHOOL, schoolBase.NAME, "
     "schoolBase.ACTIVE FROM STU_SCHOOL stuSchool INNER JOIN SCH_BASE schoolBase ON "
     "stuSchool.FK_SCHOOL =schoolBase.PK_ID  WHERE schoolBase.ACTIVE = 'Y'"},
    {"WorkedExampleListStyle", Style::kList, SchoolList,
     "SELECT DISTINCT stuSchool.FK_SCHOOL, schoolBase.PK_ID, schoolBase.SCHOOL, schoolBase.NAME, "
     "schoolBase.ACTIVE FROM SCH_BASE schoolBase, STU_SCHOOL stuSchool WHERE stuSchool.FK_SCHOOL "
     "= schoolBase.PK_ID AND schoolBase.ACTIVE = 'Y'"},
    {"JoinOnTwoColumns", Style::kJoin,
     [](ODBCDataAccess& db) {
         ODBCTable* a = Table(db, "A", "a");
         ODBCTable* b = Table(db, "B", "b");
         ODBCField* x = Field(db, a, "X");
         ODBCField* z = Field(db, a, "Z");
         // The field of B is added inside the call, after X and Z, hence the select order a.X,
         // a.Z, b.Y. Level 1 here and level 0 on the next pair put both pairs in one bracket
         // behind a single ON. The uneven blanks around the equals signs belong to the expected
         // text.
         Join(db, x, Field(db, b, "Y"), "AND", 1);
         Join(db, z, Field(db, b, "W"), "AND", 0);
     },
     "SELECT a.X, a.Z, b.Y, b.W FROM A a INNER JOIN B b ON ( a.X =b.Y  AND a.Z  = b.W )"},
    {"JoinChainOfThreeTables", Style::kJoin,
     [](ODBCDataAccess& db) {
         ODBCTable* a = Table(db, "A", "a");
         ODBCTable* b = Table(db, "B", "b");
         ODBCTable* c = Table(db, "C", "c");
         ODBCField* ax = Field(db, a, "X");
         ODBCField* by = Field(db, b, "Y");
         Join(db, ax, Field(db, b, "X"), "AND", 0);
         // B is already joined by the first pair, so this pair adds just C to the chain.
         Join(db, by, Field(db, c, "Y"), "AND", 0);
     },
     "SELECT a.X, b.Y, b.X, c.Y FROM A a INNER JOIN B b ON a.X =b.X  INNER JOIN C c ON b.Y =c.Y "},
    {"AliasEqualToNameRepeatedInJoinChain", Style::kJoin,
     [](ODBCDataAccess& db) {
         // With two tables in join style the alias is written even when it equals the name, giving
         // A A. With a single table, as in the two cases that follow, it is left out.
         ODBCTable* a = Table(db, "A", "");
         ODBCTable* b = Table(db, "B", "");
         ODBCField* ax = Field(db, a, "X");
         Join(db, ax, Field(db, b, "X"), "AND", 0);
     },
     "SELECT A.X, B.X FROM A A INNER JOIN B B ON A.X =B.X "},
    {"AliasEqualToNameNotListed", Style::kList, [](ODBCDataAccess& db) { Single s(db); },
     "SELECT T.F, T.G, T.H FROM T"},
    {"AliasEqualToNameSingleTableJoinStyle", Style::kJoin, [](ODBCDataAccess& db) { Single s(db); },
     "SELECT T.F, T.G, T.H FROM T"},
    {"SingleTableJoinStyleDropsTwoFieldCondition", Style::kJoin,
     [](ODBCDataAccess& db) {
         Single s(db);
         // Both fields belong to the one table, so there is nothing to join, and in this style the
         // pair is missing from the text. The value condition then comes first in WHERE and loses
         // its AND.
         Join(db, s.f, s.g, "AND", 0);
         Where(db, s.h, "AND", "=", "1", 0);
     },
     "SELECT T.F, T.G, T.H FROM T WHERE T.H = 1"},
    {"SelectPrefixGetsOneBlank", Style::kList,
     [](ODBCDataAccess& db) {
         // No blank at the end, so the builder adds one before the fields. The next case brings
         // its own blank and gets no second one.
         db.selectPrefix = "SELECT FIRST 5";
         Field(db, Table(db, "T", ""), "F");
     },
     "SELECT FIRST 5 T.F FROM T"},
    {"SelectPrefixEndingInBlankKeepsIt", Style::kList,
     [](ODBCDataAccess& db) {
         db.selectPrefix = "SELECT TOP 5 ";
         Field(db, Table(db, "T", ""), "F");
     },
     "SELECT TOP 5 T.F FROM T"},
    {"UnqualifiedDistinctFields", Style::kList,
     [](ODBCDataAccess& db) {
         db.useDistinct = true;
         // Removes the alias from the field but not from the table: the text reads F, yet still
         // FROM T t.
         db.qualifyFields = false;
         Field(db, Table(db, "T", "t"), "F");
     },
     "SELECT DISTINCT F FROM T t"},
    {"JoinStyleQualifiesWhateverTheOption", Style::kJoin,
     [](ODBCDataAccess& db) {
         db.qualifyFields = false;
         Field(db, Table(db, "T", "t"), "F");
     },
     "SELECT t.F FROM T t"},
    {"QuotedNames", Style::kList,
     [](ODBCDataAccess& db) {
         // Quotes go around field and table names but not around the alias, and they appear in
         // WHERE and ORDER BY as well as in the select list.
         db.quoteFields = true;
         db.quoteTables = true;
         ODBCField* f = Field(db, Table(db, "T", "t"), "F");
         Where(db, f, "AND", "=", "1", 0);
         db.AddOrder(f, false);
     },
     "SELECT t.\"F\" FROM \"T\" t WHERE t.\"F\" = 1 ORDER BY t.\"F\""},
    {"MssqlListStyleNoLockAfterEveryTable", Style::kList,
     [](ODBCDataAccess& db) {
         // For this type each table is followed by the hint and a blank, which leaves a blank
         // before the comma and two before WHERE.
         db.databaseType = 5;
         ODBCField* x = Field(db, Table(db, "A", "a"), "X");
         Join(db, x, Field(db, Table(db, "B", "b"), "Y"), "AND", 0);
     },
     "SELECT a.X, b.Y FROM A a WITH (NOLOCK) , B b WITH (NOLOCK)  WHERE a.X = b.Y"},
    {"MssqlJoinStyleSingleTableNoLock", Style::kJoin,
     [](ODBCDataAccess& db) {
         db.databaseType = 5;
         Field(db, Table(db, "T", ""), "F");
     },
     "SELECT T.F FROM T WITH (NOLOCK) "},
    {"MssqlJoinTextsSuppressNoLock", Style::kList,
     [](ODBCDataAccess& db) {
         db.databaseType = 5;
         Field(db, Table(db, "T", "t"), "F");
         // Join text given by hand is placed after the table as it stands, followed by a blank.
         // With it present the hint is left out, although the type is the same as in the two cases
         // before.
         db.joins.Append(new XString("LEFT JOIN U u ON t.F = u.F"));
     },
     "SELECT t.F FROM T t LEFT JOIN U u ON t.F = u.F "},
    {"BracketGroupInTheMiddle", Style::kList,
     [](ODBCDataAccess& db) {
         Single s(db);
         Where(db, s.f, "AND", "=", "1", 0);
         // The rise from level 0 to 1 opens a bracket before this condition. The return to 0
         // closes it after the next condition, not before, so levels 0, 1, 0 give F AND (G OR H).
         Where(db, s.g, "AND", "=", "2", 1);
         Where(db, s.h, "OR", "=", "3", 0);
     },
     "SELECT T.F, T.G, T.H FROM T WHERE T.F = 1 AND (T.G = 2 OR T.H = 3)"},
    {"BracketGroupClosedAtTheEnd", Style::kList,
     [](ODBCDataAccess& db) {
         Single s(db);
         Where(db, s.f, "AND", "=", "1", 0);
         // No later condition brings the level back to 0, so the builder closes the bracket at the
         // end of the text.
         Where(db, s.g, "AND", "=", "2", 1);
     },
     "SELECT T.F, T.G, T.H FROM T WHERE T.F = 1 AND (T.G = 2)"},
    {"FirstConjunctionOpeningBracket", Style::kList,
     [](ODBCDataAccess& db) {
         Single s(db);
         // The first conjunction is normally dropped, but a lone opening bracket is written. The
         // level stays 0 and the expected text has no closing bracket.
         Where(db, s.f, "(", "=", "1", 0);
     },
     "SELECT T.F, T.G, T.H FROM T WHERE ( T.F = 1"},
    {"FirstConjunctionAndBracketWritesNoBracket", Style::kList,
     [](ODBCDataAccess& db) {
         Single s(db);
         // Anything more than the bare bracket is dropped whole, bracket included.
         Where(db, s.f, "AND (", "=", "1", 0);
     },
     "SELECT T.F, T.G, T.H FROM T WHERE T.F = 1"},
    {"OrderDescendingAndLimit", Style::kJoin,
     [](ODBCDataAccess& db) {
         Single s(db);
         db.AddOrder(s.f, true);
         db.AddOrder(s.g, false);
         // The limit comes last, after ORDER BY. Of the two sort fields, the descending one gets
         // DESC and the ascending one no word at all.
         db.rowLimit = 10;
     },
     "SELECT T.F, T.G, T.H FROM T ORDER BY T.F DESC, T.G LIMIT 10"},
    {"MaxFieldGroupsTheOthers", Style::kList,
     [](ODBCDataAccess& db) {
         Single s(db);
         // The chosen field is wrapped in MAX, and the remaining selected fields are repeated in
         // GROUP BY.
         db.maxField = s.g;
     },
     "SELECT T.F, MAX(T.G), T.H FROM T GROUP BY T.F, T.H"},
    {"PrefixTextWithDefaultSuffix", Style::kList,
     [](ODBCDataAccess& db) {
         Single s(db);
         // A prefix without a suffix is closed with a single bracket. The suffix set on G replaces
         // that default, so it has to contain the closing bracket itself.
         s.f->prefixText = "UPPER(";
         s.g->prefixText = "COALESCE(";
         s.g->suffixText = ", 0)";
     },
     "SELECT UPPER(T.F), COALESCE(T.G, 0), T.H FROM T"},
    {"EmptySelectList", Style::kList, [](ODBCDataAccess& db) { Table(db, "T", ""); },
     "SELECT  FROM T"},
    {"JoinStyleWithoutTables", Style::kJoin, [](ODBCDataAccess&) {}, "SELECT  FROM "},
    {"AttendanceWindowBothFields", Style::kList,
     [](ODBCDataAccess& db) {
         db.databaseType = 11;
         ODBCTable* t = Table(db, "ATT", "a");
         ODBCField* key = Field(db, t, "K");
         AttendancePlan plan;
         plan.day = Field(db, t, "ATT_DATE");
         plan.change = Field(db, t, "LAST_UPDATE_DATE");
         Where(db, key, "AND", "=", "'A'", 0);
         Attendance::Read window;
         window.first = XDate::FromYMD(2024, 1, 1);
         // The last day counts in full: the bound is written as earlier than 8 January, so a
         // record stamped on the 7th at 18:00 is still inside. Each bound accepts either field, so
         // a record dated 5 December but changed on 3 January passes both.
         window.last = XDate::FromYMD(2024, 1, 7);
         db.FilterAttendance(plan, window);
     },
     "SELECT a.K, a.ATT_DATE, a.LAST_UPDATE_DATE FROM ATT a WHERE a.K = 'A' AND ( "
     "a.LAST_UPDATE_DATE >= TO_DATE( '20240101', 'YYYYMMDD' ) OR a.ATT_DATE >= TO_DATE( "
     "'20240101', 'YYYYMMDD' )) AND ( a.LAST_UPDATE_DATE < TO_DATE( '20240108', 'YYYYMMDD' ) OR "
     "a.ATT_DATE < TO_DATE( '20240108', 'YYYYMMDD' ))"},
    // Records read again by their keys, wherever their days lie.
    {"AttendanceRecordsByTheirKeys", Style::kList,
     [](ODBCDataAccess& db) {
         db.databaseType = 11;
         ODBCTable* t = Table(db, "ATT", "a");
         AttendancePlan plan;
         plan.record = Field(db, t, "PK_ID");
         plan.change = Field(db, t, "LAST_UPDATE_DATE");
         Attendance::Read read;
         read.kind = Attendance::Read::Kind::kRecords;
         read.keys = {"9201", "9202"};
         // Again an inclusive day, written as earlier than 17 March. The plan's day field stays
         // unset, and the statement has no lower bound.
         read.lastChange = XDate::FromYMD(2024, 3, 16);
         db.FilterAttendance(plan, read);
     },
     "SELECT a.PK_ID, a.LAST_UPDATE_DATE FROM ATT a WHERE a.PK_ID IN ('9201', '9202') AND a.LAST_UPDATE_DATE < "
     "TO_DATE( '20240317', 'YYYYMMDD' )"},
};

// The case name becomes part of the test's name, so it must be unique in the table and consist of
// letters and digits.
INSTANTIATE_TEST_SUITE_P(Cases, SqlText, ::testing::ValuesIn(kSqlCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The maximum holds for one build. BuildQuery sets maxField back to null but keeps the three
// fields, so the second build writes T.G plainly and without GROUP BY.
TEST(SqlTextRendering, ResetsMaxFieldAndKeepsThePlan)
{
    ODBCDataAccess db(0);
    Single s(db);
    db.maxField = s.g;
    db.BuildQuery();
    EXPECT_EQ(nullptr, db.maxField);
    EXPECT_EQ(3, db.fields.Count());
    EXPECT_EQ("SELECT T.F, T.G, T.H FROM T", ToStd(db.BuildAnsiJoinQuery()));
    db.ClearQuery();
}

TEST(SqlTextRendering, StatementReachesTheLogOnlyAtLevelNine)
{
    ODBCDataAccess db(0);
    SchoolList(db);
    JobLog log(db);
    const std::string list = ToStd(db.BuildQuery());
    const std::string join = ToStd(db.BuildAnsiJoinQuery());
    // Without this check the loop below would pass on an empty log.
    ASSERT_FALSE(log.lines.empty());
    for (const JobLog::Line& line : log.lines) {
        EXPECT_EQ(9, line.level) << line.message;
    }
    EXPECT_TRUE(log.Has(9, "BuildQuery Finished:" + list));
    EXPECT_TRUE(log.Has(9, "BuildAnsiJoinQuery Finished: \n" + join));
    db.ClearQuery();
}

// The warning does not stop the build: the text still comes back, and the warning is the first
// line logged.
TEST(SqlTextRendering, AccessJoinStyleWarnsAndGoesOn)
{
    ODBCDataAccess db(0);
    db.databaseType = 9;
    Field(db, Table(db, "T", ""), "F");
    JobLog log(db);
    EXPECT_EQ("SELECT T.F FROM T", ToStd(db.BuildAnsiJoinQuery()));
    ASSERT_FALSE(log.lines.empty());
    EXPECT_EQ(4, log.lines[0].level);
    EXPECT_EQ("Joins may not work for this DB Type: Access", log.lines[0].message);
    EXPECT_EQ("ODBCDataAccess::BuildAnsiJoinQuery", log.lines[0].method);
    db.ClearQuery();
}

TEST(SqlTextRendering, XBaseNamesTheTableFile)
{
    ODBCDataAccess db(0);
    db.databaseType = 2;
    db.dsn = "/data/dbf/";
    Table(db, "STUDENT", "s");
    // For this type the result is a file path and not a statement: dsn, table name and .dbf joined
    // together. The dsn therefore has to end in its own slash.
    EXPECT_EQ("/data/dbf/STUDENT.dbf", ToStd(db.BuildQuery()));
    // The plan was not cleared, so this is its second table, and a path can name just one.
    Table(db, "SCHOOL", "");
    JobLog log(db);
    EXPECT_THROW(db.BuildQuery(), XException);
    EXPECT_TRUE(log.Has(8, "Cannot use more than 1 table in XBase query"));
    db.ClearQuery();
}

struct DateCase {
    const char* name;
    int type;
    int year;  // 0: no date
    const char* literal;
};

void PrintTo(const DateCase& c, std::ostream* os) { *os << c.name; }

class SqlDateLiteral : public ::testing::TestWithParam<DateCase> {};

TEST_P(SqlDateLiteral, WritesTheDialectsLiteral)
{
    const DateCase& c = GetParam();
    ODBCDataAccess db(0);
    // Day 31 cannot be taken for a month, so the literal shows the order of day and month plainly.
    const XDate date = c.year == 0 ? XDate() : XDate::FromYMD(c.year, 1, 31);
    EXPECT_EQ(c.literal, ToStd(db.SQLDate(date, c.type)));
}

// The type is passed to SQLDate directly. In the TopSpeed row, 28 December 1800 to 30 December
// 1899 is 36161 days and 45322 more lead to 31 January 2024, together 81483. Without a date,
// Oracle, Informix and Postgres give no text at all, while SQLite gives a pair of quotes.
const DateCase kDateCases[] = {
    {"DBaseOdbc", 1, 2024, "#31-Jan-2024#"},
    {"DBaseXBaseUsesWriterFormat", 2, 2024, "01/31/2024"},
    {"FoxPro", 3, 2024, "{^2024/01/31}"},
    {"FoxProDbf", 4, 2024, "{^2024/01/31}"},
    {"Mssql", 5, 2024, "'2024-01-31'"},
    {"MySql", 6, 2024, "'2024-01-31'"},
    {"Sqlite", 7, 2024, "'2024-01-31'"},
    {"Db2", 8, 2024, "'2024-01-31'"},
    {"Access", 9, 2024, "#31-Jan-2024#"},
    {"Postgres", 10, 2024, "'01/31/2024'"},
    {"OracleOdbc", 11, 2024, "TO_DATE( '20240131', 'YYYYMMDD' )"},
    {"OracleOle", 12, 2024, "TO_DATE( '20240131', 'YYYYMMDD' )"},
    {"OracleMsdaora", 13, 2024, "TO_DATE( '20240131', 'YYYYMMDD' )"},
    {"SybaseOle", 14, 2024, "'2024-01-31'"},
    {"SybaseOdbc", 15, 2024, "'2024-01-31'"},
    {"Progress", 16, 2024, "'2024-01-31'"},
    {"Mimer", 17, 2024, "'2024-01-31'"},
    {"Informix", 18, 2024, "TO_DATE(\"01/31/2024\",\"%m/%d/%Y\")"},
    {"TopSpeedCountsFrom18001228", 19, 2024, "81483"},
    {"LotusNotes", 20, 2024, "'2024-01-31'"},
    {"CaDatacom", 21, 2024, "'20240131'"},
    {"OracleNoDateIsEmpty", 11, 0, ""},
    {"InformixNoDateIsEmpty", 18, 0, ""},
    {"PostgresNoDateIsEmpty", 10, 0, ""},
    {"SqliteNoDateIsEmptyLiteral", 7, 0, "''"},
};

INSTANTIATE_TEST_SUITE_P(Cases, SqlDateLiteral, ::testing::ValuesIn(kDateCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(SqlDateLiteralOptions, TypeZeroMeansTheObjectsTypeAndMssqlMayGoBare)
{
    ODBCDataAccess db(0);
    const XDate date = XDate::FromYMD(2024, 1, 31);
    db.databaseType = 11;
    EXPECT_EQ("TO_DATE( '20240131', 'YYYYMMDD' )", ToStd(db.SQLDate(date, 0)));
    db.mssqlBareDates = true;
    // The explicit type 5 wins over the object's type 11, and the option removes both the quotes
    // and the dashes.
    EXPECT_EQ("20240131", ToStd(db.SQLDate(date, 5)));
}

TEST(SqlDateLiteralOptions, UnknownTypeThrowsWithoutLogging)
{
    ODBCDataAccess db(0);
    JobLog log(db);
    // These values lie just outside the types 1 to 21 of the table above and the 0 that stands for
    // the object's own type.
    for (int type : {22, -1}) {
        try {
            db.SQLDate(XDate::FromYMD(2024, 1, 31), type);
            ADD_FAILURE() << "type " << type << " gave a literal";
        } catch (const XException& e) {
            EXPECT_STREQ("DB Type not defined for XODBC::SQLDate yet, feel free to do so.", e.what());
        }
    }
    EXPECT_TRUE(log.lines.empty());
}

}  // namespace
