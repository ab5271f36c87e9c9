/*
 * Fills the elements of a query plan from the given texts and pointers, without checking either;
 * the caller must pass elements of the same plan that live as long as it does.
 */
#include "dataaccess/ODBCQueryModel.h"

// The fallback alias is the full name, prefix included, so that the alias AppendColumnReference
// writes is not left blank.
ODBCTable::ODBCTable(const XString& name, const XString& plain, const XString& tableAlias)
    : tableName(name), plainName(plain), alias(tableAlias.Length() == 0 ? name : tableAlias)
{
}

ODBCField::ODBCField(ODBCTable* fieldTable, const XString& name, std::int32_t index)
    : table(fieldTable), fieldName(name), fieldIndex(index)
{
}

ODBCCondition::ODBCCondition(const XString& conjunctionText, ODBCField* leftField,
                             const XString& op, ODBCField* rightField, const XString& value,
                             std::int32_t bracketLevel)
    : conjunction(conjunctionText),
      field(leftField),
      operatorText(op),
      otherField(rightField),
      valueText(value),
      level(bracketLevel)
{
}

ODBCOrder::ODBCOrder(ODBCField* orderField, bool isDescending)
    : field(orderField), descending(isDescending)
{
}
