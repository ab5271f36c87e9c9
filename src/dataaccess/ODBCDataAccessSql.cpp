// ODBCDataAccess: the plan rendered as one SELECT statement, in list style
// (BuildQuery) or join style (BuildAnsiJoinQuery), and the date literal of
// every database type. Blanks and brackets are part of the contract.

#include "dataaccess/ODBCDataAccess.h"

namespace {

// These codes are compared with databaseType. SQLDate switches on the same numbers as bare
// literals, so a changed code must be changed there too.
constexpr int kDBaseXBase = 2;
constexpr int kMSSQL = 5;
constexpr int kAccess = 9;

// The quotes enclose the bare name alone, so a caller writes alias and dot first: alias S and
// field ID give S."ID".
void AppendQuoted(XString& sql, const XString& name, bool quote)
{
    if (quote) {
        sql += "\"";
        sql += name;
        sql += "\"";
    } else {
        sql += name;
    }
}

}  // namespace

// The alias stays unquoted whatever quoteFields says. It must be the one written after FROM or
// JOIN, or the database cannot resolve the column.
void ODBCDataAccess::AppendColumnReference(XString& sql, const ODBCField* field) const
{
    sql += field->table->alias;
    sql += ".";
    AppendQuoted(sql, field->fieldName, quoteFields);
}

// An alias equal to the table name is left out, because column references then use the table name
// itself. STU with alias S gives "STU S", STU with alias STU gives "STU".
void ODBCDataAccess::AppendListedTable(XString& sql, const ODBCTable* table) const
{
    AppendQuoted(sql, table->tableName, quoteTables);
    if (table->alias != table->tableName) {
        sql += " ";
        sql += table->alias;
    }
}

void ODBCDataAccess::AppendJoinedTable(XString& sql, const ODBCTable* table) const
{
    AppendQuoted(sql, table->tableName, quoteTables);
    sql += " ";
    sql += table->alias;
}

// Replaces the content of sql instead of appending to it, so this step must come first in a build.
void ODBCDataAccess::AppendHeadAndFields(XString& sql, bool joinStyle) const
{
    sql = selectPrefix.Length() == 0 ? XString("SELECT") : selectPrefix;
    // The blank is added only if the prefix does not end in one: "SELECT TOP 5" and "SELECT TOP 5
    // " give the same head.
    if (sql.Length() == 0 || sql.CStr()[sql.Length() - 1] != ' ') {
        sql += " ";
    }
    if (useDistinct) {
        sql += "DISTINCT ";
    }
    for (int i = 0; i < fields.Count(); ++i) {
        const ODBCField* field = fields.Get<ODBCField>(i);
        if (i > 0) {
            sql += ", ";
        }
        // maxField is matched by pointer, so a second field object for the same column gets no
        // MAX.
        if (field == maxField) {
            sql += "MAX(";
        }
        const bool wrapped = field->prefixText.Length() != 0;
        if (wrapped) {
            sql += field->prefixText;
        }
        if (joinStyle) {
            AppendColumnReference(sql, field);
        } else {
            // Without qualifyFields the list style writes bare column names here; WHERE, GROUP BY
            // and ORDER BY stay qualified, as they go through AppendColumnReference.
            if (qualifyFields) {
                sql += field->table->alias;
                sql += ".";
            }
            AppendQuoted(sql, field->fieldName, quoteFields);
        }
        if (field == maxField) {
            sql += ")";
        }
        if (wrapped) {
            // An empty suffix stands for a single closing bracket, so the prefix "UPPER(" needs no
            // suffix to give UPPER(S.NAME).
            sql += field->suffixText.Length() != 0 ? field->suffixText : XString(")");
        }
    }
}

// Writes the conditions in list order and derives the brackets from changes of level. With
// valueFormOnly the two-field conditions are left out, since in a multi-table join statement
// AppendJoinChain puts them into the ON clauses.
void ODBCDataAccess::AppendConditions(XString& sql, bool valueFormOnly, const char* logName)
{
    int previousLevel = 0;
    int openBrackets = 0;
    bool first = true;
    for (int i = 0; i < conditions.Count(); ++i) {
        const ODBCCondition* condition = conditions.Get<ODBCCondition>(i);
        // The skip comes before first and previousLevel are touched, so a skipped condition
        // neither uses up the WHERE nor opens or closes a bracket.
        if (valueFormOnly && condition->otherField != nullptr) {
            continue;
        }
        if (first) {
            sql += " WHERE ";
        } else {
            sql += " ";
            sql += condition->conjunction;
            sql += " ";
        }
        // A rise in level opens one bracket before the condition, a fall closes one after it. The
        // condition with the lower level is thus the last inside the group: levels 0, 1, 0 give "a
        // AND (b OR c)".
        if (condition->level > previousLevel) {
            sql += "(";
            ++openBrackets;
        }
        // The first conjunction is normally dropped, as nothing precedes it. One that starts with
        // a bracket is kept, but that bracket is not counted in openBrackets and the closing loop
        // does not see it.
        if (first && condition->conjunction.CStr()[0] == '(') {
            sql += condition->conjunction;
            sql += " ";
        }
        AppendColumnReference(sql, condition->field);
        sql += " ";
        sql += condition->operatorText;
        sql += " ";
        if (condition->otherField != nullptr) {
            AppendColumnReference(sql, condition->otherField);
        } else {
            sql += condition->valueText;
        }
        if (condition->level < previousLevel) {
            sql += ")";
            --openBrackets;
        }
        previousLevel = condition->level;
        first = false;
        Log(9, XString(logName) + ": Conditions:\n" + sql, XString());
    }
    // Closes a group that runs to the last condition: levels 0, 1, 1 leave one bracket open after
    // the loop.
    for (; openBrackets > 0; --openBrackets) {
        sql += ")";
    }
    Log(9, XString(logName) + ": Conditions Finished:\n" + sql, XString());
}

// Explicit groupBy terms take precedence. Without them a maxField makes the other selected columns
// the grouping, because SQL wants columns outside an aggregate to be grouped: ID, MAX(DAY), NAME
// gives GROUP BY on ID and NAME.
void ODBCDataAccess::AppendGroupingAndOrder(XString& sql) const
{
    if (groupBy.Count() > 0) {
        sql += " GROUP BY ";
        for (int i = 0; i < groupBy.Count(); ++i) {
            if (i > 0) {
                sql += ", ";
            }
            AppendColumnReference(sql, groupBy.Get<ODBCOrder>(i)->field);
        }
    } else if (maxField != nullptr) {
        sql += " GROUP BY ";
        bool firstTerm = true;
        for (int i = 0; i < fields.Count(); ++i) {
            const ODBCField* field = fields.Get<ODBCField>(i);
            if (field == maxField) {
                continue;
            }
            if (!firstTerm) {
                sql += ", ";
            }
            AppendColumnReference(sql, field);
            firstTerm = false;
        }
    }
    if (orders.Count() > 0) {
        sql += " ORDER BY ";
        for (int i = 0; i < orders.Count(); ++i) {
            const ODBCOrder* order = orders.Get<ODBCOrder>(i);
            if (i > 0) {
                sql += ", ";
            }
            AppendColumnReference(sql, order->field);
            // Ascending terms carry no keyword, since that is SQL's default order.
            if (order->descending) {
                sql += " DESC";
            }
        }
    }
}

void ODBCDataAccess::AppendLimit(XString& sql) const
{
    // Zero means no limit, not an empty result.
    if (rowLimit != 0) {
        sql += " LIMIT ";
        sql += XString(static_cast<std::int32_t>(rowLimit));
    }
}

// For XBase the result is a file path and not SQL, so fields, conditions and orders have no effect
// on it. The other types get the statement in fixed clause order.
XString ODBCDataAccess::BuildQuery()
{
    if (databaseType == kDBaseXBase) {
        if (tables.Count() > 1) {
            LogAndThrow(8, "Cannot use more than 1 table in XBase query", XString());
        }
        // A plan without a table names no file.
        if (tables.Count() == 0) {
            LogAndThrow(8, "Cannot build an XBase query without a table", XString());
        }
        // No separator is inserted, so the DSN must bring its own: "data/" and STU give
        // "data/STU.dbf".
        XString path = GetDSN() + tables.Get<ODBCTable>(0)->tableName + ".dbf";
        maxField = nullptr;
        return path;
    }
    XString sql;
    AppendHeadAndFields(sql, false);
    Log(9, XString("BuildQuery: Fields Finished:\n") + sql, XString());

    sql += " FROM ";
    // The hint lets SQL Server read without shared locks, so uncommitted rows can appear in the
    // result. One join text is enough to drop it from all listed tables.
    const bool noLock = databaseType == kMSSQL && joins.Count() == 0;
    for (int i = 0; i < tables.Count(); ++i) {
        if (i > 0) {
            sql += ", ";
        }
        AppendListedTable(sql, tables.Get<ODBCTable>(i));
        if (noLock) {
            sql += " WITH (NOLOCK) ";
        }
    }
    Log(9, XString("BuildQuery: Tables Finished:\n") + sql, XString());
    Log(9,
        XString("BuildQuery: Join Count: ") + XString(static_cast<std::int32_t>(joins.Count())) +
            ":\n" + sql,
        XString());

    // The texts are written as they stand, after the whole table list. In standard SQL a join
    // binds tighter than the comma, so the first one attaches to the last listed table.
    for (int i = 0; i < joins.Count(); ++i) {
        sql += " ";
        sql += *joins.Get<XString>(i);
        sql += " ";
    }
    Log(9, XString("BuildQuery: Joins Finished:\n") + sql, XString());

    AppendConditions(sql, false, "BuildQuery");
    AppendGroupingAndOrder(sql);
    Log(9, XString("BuildQuery: Orders Finished:\n") + sql, XString());
    AppendLimit(sql);
    Log(9, XString("BuildQuery Finished:") + sql, XString());
    // A maxField serves one statement. It is cleared only here because both the field list and the
    // grouping read it; an exception on the way leaves it set.
    maxField = nullptr;
    return sql;
}

XString ODBCDataAccess::BuildAnsiJoinQuery()
{
    // Access only causes a log entry; the statement is still built.
    if (databaseType == kAccess) {
        Log(4, XString("Joins may not work for this DB Type: ") + DatabaseTypeName(),
            "ODBCDataAccess::BuildAnsiJoinQuery");
    }
    XString sql;
    AppendHeadAndFields(sql, true);
    Log(9, XString("BuildAnsiJoinQuery: Fields Finished:\n") + sql, XString());

    sql += " FROM ";
    // A single table needs no chain and is written in the listed form. Otherwise the FROM clause
    // is made from the two-field conditions, not from the tables list.
    if (tables.Count() == 1) {
        AppendListedTable(sql, tables.Get<ODBCTable>(0));
        if (databaseType == kMSSQL && joins.Count() == 0) {
            sql += " WITH (NOLOCK) ";
        }
    } else {
        AppendJoinChain(sql);
    }

    AppendConditions(sql, true, "BuildAnsiJoinQuery");
    AppendGroupingAndOrder(sql);
    Log(9, XString("BuildAnsiJoinQuery: Orders Finished:\n") + sql, XString());
    AppendLimit(sql);
    Log(9, XString("BuildAnsiJoinQuery Finished: \n") + sql, XString());
    maxField = nullptr;
    return sql;
}

// The first two-field condition names both its tables, a later one outside a group adds only
// otherField's table. Condition order therefore matters: with S to E and then E to C, E is already
// in the chain when C is joined to it.
void ODBCDataAccess::AppendJoinChain(XString& sql) const
{
    bool started = false;
    bool grouped = false;
    int previousLevel = 0;
    for (int i = 0; i < conditions.Count(); ++i) {
        const ODBCCondition* condition = conditions.Get<ODBCCondition>(i);
        if (condition->otherField == nullptr) {
            continue;
        }
        // Inside a group a condition extends the current ON clause and joins no further table. A
        // group has to end with a condition of lower level, which is still written before the
        // closing bracket.
        if (grouped) {
            sql += " ";
            sql += condition->conjunction;
            sql += " ";
            AppendColumnReference(sql, condition->field);
            sql += " ";
            sql += " = ";
            AppendColumnReference(sql, condition->otherField);
            sql += " ";
            if (condition->level < previousLevel) {
                sql += ")";
                grouped = false;
            }
        } else {
            if (!started) {
                AppendJoinedTable(sql, condition->field->table);
            }
            // The condition that brings in the table decides between LEFT and INNER; optionalJoin
            // of the conditions that extend its group is not read.
            sql += condition->optionalJoin ? " LEFT JOIN " : " INNER JOIN ";
            AppendJoinedTable(sql, condition->otherField->table);
            sql += " ON ";
            if (previousLevel < condition->level) {
                sql += "( ";
                grouped = true;
            }
            AppendColumnReference(sql, condition->field);
            sql += " ";
            sql += condition->operatorText;
            AppendColumnReference(sql, condition->otherField);
            sql += " ";
        }
        started = true;
        previousLevel = condition->level;
    }
}

XString ODBCDataAccess::SQLDate(const XDate& date, int type)
{
    // Type 0 stands for the plan's own databaseType; another value asks for that database's
    // literal whatever the plan uses.
    if (type == 0) {
        type = databaseType;
    }
    XString text;
    XString literal;
    switch (type) {
    case 1:
    case 9:
        XDate::FormatInto(date, text, "DD-MMM-YYYY");
        return XString("#") + text + "#";
    case 2:
        XDate::FormatInto(date, text, dateFormat_.CStr());
        return text;
    case 3:
    case 4:
        XDate::FormatInto(date, text, "YYYY/MM/DD");
        return XString("{^") + text + "}";
    case 5:
        if (mssqlBareDates) {
            XDate::FormatInto(date, text, "YYYYMMDD");
            return text;
        }
        XDate::FormatInto(date, text, "YYYY-MM-DD");
        return XString("'") + text + "'";
    case 6:
    case 7:
    case 8:
    case 16:
    case 17:
        XDate::FormatInto(date, text, "yyyy-mm-dd");
        return XString("'") + text + "'";
    case 10:
        XDate::FormatInto(date, text, "'MM/DD/YYYY'");
        return text;
    case 11:
    case 12:
    case 13:
        XDate::FormatInto(date, text, "'YYYYMMDD'");
        // The quotes come from the format, so text enters TO_DATE already quoted. If formatting
        // yields nothing, the literal is empty too, and a caller must expect that.
        if (text.Length() != 0) {
            literal = XString("TO_DATE( ") + text + ", 'YYYYMMDD' )";
        }
        return literal;
    case 14:
    case 15:
    case 20:
        XDate::FormatInto(date, text, "YYYY-MM-DD");
        return XString("'") + text + "'";
    case 18:
        XDate::FormatInto(date, text, "MM/DD/YYYY");
        if (text.Length() != 0) {
            literal = XString("TO_DATE(\"") + text + "\",\"%m/%d/%Y\")";
        }
        return literal;
    case 19:
        // This literal is a bare day count: day number 73411 gives 1.
        return XString(static_cast<std::int32_t>(date.DayNumber() - 73410));
    case 21:
        XDate::FormatInto(date, text, "yyyymmdd");
        return XString("'") + text + "'";
    default:
        throw XException("DB Type not defined for XODBC::SQLDate yet, feel free to do so.", 0);
    }
}

XString ODBCDataAccess::TodayAsSQLDate()
{
    const XDateTime now = XDateTime::Now();
    // Only the date part is passed on, so the literal carries no time of day.
    return SQLDate(now.date, 0);
}
