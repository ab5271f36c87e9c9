#pragma once
// The query plan's value classes: source tables, fields, conditions and order
// terms. The plan lists of ODBCDataAccess own every element and delete them
// all at once (ClearQueryLists); the pointers between elements only borrow.
// Nothing here throws except XString's allocation failures.

#include <cstdint>

#include "utility/XString.h"
#include "writer/DataAccessField.h"

// A source table. tableName is written after FROM or INNER JOIN (with the
// database prefix when the engine uses one); plainName is what the
// existence probes use; an empty alias becomes tableName.
class ODBCTable : public DataAccessTable {
public:
    ODBCTable(const XString& name, const XString& plain, const XString& tableAlias);

    const XString& GetName() const override { return tableName; }

    XString tableName;
    XString plainName;
    XString alias;
};

// A field of a plan. fieldIndex is its column position in the record set.
// A field made directly (not through AddQueryField) is not selected; its
// creator deletes it.
class ODBCField : public DataAccessField {
public:
    ODBCField(ODBCTable* fieldTable, const XString& name, std::int32_t index);

    const XString& GetName() const override { return fieldName; }

    ODBCTable* table;  // borrowed from the same plan
    XString fieldName;
    std::int32_t fieldIndex;
    XString prefixText;
    XString suffixText;
};

// The three texts of a condition. Distinct types, so that a call with two of
// them swapped does not compile.
struct ODBCConjunction {
    explicit ODBCConjunction(const char* conjunction) : text(conjunction) {}
    XString text;
};

struct ODBCOperator {
    explicit ODBCOperator(const char* op) : text(op) {}
    XString text;
};

struct ODBCValue {
    explicit ODBCValue(const XString& value) : text(value) {}
    explicit ODBCValue(const char* value) : text(value) {}
    XString text;
};

// One WHERE or join term: field against otherField (two-field form) or
// against valueText (value form). level 1 marks a bracketed group. An
// optional join keeps the rows that find no match in otherField's table
// (LEFT JOIN); only the join style renders it.
class ODBCCondition {
public:
    ODBCCondition(const XString& conjunctionText, ODBCField* leftField, const XString& op,
                  ODBCField* rightField, const XString& value, std::int32_t bracketLevel);
    virtual ~ODBCCondition() = default;

    XString conjunction;
    ODBCField* field;       // borrowed, never null
    XString operatorText;
    ODBCField* otherField;  // borrowed; null in the value form
    XString valueText;      // empty in the two-field form
    std::int32_t level;
    bool optionalJoin = false;
};

class ODBCOrder {
public:
    ODBCOrder(ODBCField* orderField, bool isDescending);
    virtual ~ODBCOrder() = default;

    ODBCField* field;  // borrowed
    bool descending;
};
