#pragma once
// The abstract table and field of a query plan. The data-access layer builds
// the plan from its own subclasses and owns them; the writer, the column
// formatters and the field readers hold plan entries through these bases only
// and never delete them. Nothing here fails.

#include "utility/XString.h"

class DataAccessTable {
public:
    virtual ~DataAccessTable() = default;
    virtual const XString& GetName() const = 0;
};

class DataAccessField {
public:
    virtual ~DataAccessField() = default;
    virtual const XString& GetName() const = 0;
};
