#pragma once
// ODBCExpEngineBase is the link of the job chain between the ADO data access
// and the extraction engine. It adds nothing: the engine derives from it and
// the data-access object below owns every resource.

#include "dataaccess/ODBCDataAccess.h"

class ODBCExpEngineBase : public ODBCDataAccess {
public:
    explicit ODBCExpEngineBase(int dataAccessFlags) : ODBCDataAccess(dataAccessFlags) {}
    ~ODBCExpEngineBase() override = default;
};
