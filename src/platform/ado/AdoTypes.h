#pragma once
// ADO's enumerations with their ADO names and numeric values, so that code
// written against ADO reads the same over this layer. Plain values: nothing
// here owns anything or fails.

#include <cstdint>

namespace ado {

// Object state of a Connection or a Recordset.
enum ObjectState : long {
    adStateClosed = 0,
    adStateOpen = 1,
};

// With adOpenForwardOnly, adUseServer streams the result and adUseClient
// holds it whole; every other cursor type holds it whole.
enum CursorLocation : long {
    adUseServer = 2,
    adUseClient = 3,
};

// adOpenForwardOnly (with adUseServer) streams; the others hold the whole
// result and move both ways.
enum CursorType : long {
    adOpenUnspecified = -1,
    adOpenForwardOnly = 0,
    adOpenKeyset = 1,
    adOpenDynamic = 2,
    adOpenStatic = 3,
};

// Accepted for ADO's shape; record sets are read-only.
enum LockType : long {
    adLockUnspecified = -1,
    adLockReadOnly = 1,
    adLockPessimistic = 2,
    adLockOptimistic = 3,
    adLockBatchOptimistic = 4,
};

enum CommandType : long {
    adCmdUnspecified = -1,
    adCmdText = 1,
};

// adModeRead asks the driver for a read-only connection (a hint drivers may
// ignore); the other modes have no ODBC counterpart.
enum ConnectMode : long {
    adModeUnknown = 0,
    adModeRead = 1,
    adModeReadWrite = 3,
    adModeShareExclusive = 12,
};

// Field::Status values this layer gives.
enum FieldStatus : long {
    adFieldOK = 0,
    adFieldCantConvertValue = 2,
    adFieldIsNull = 3,
    adFieldDataOverflow = 6,
};

// Field::Attributes bits this layer gives.
enum FieldAttribute : long {
    adFldFixed = 0x10,
    adFldIsNullable = 0x20,
    adFldMayBeNull = 0x40,
    adFldLong = 0x80,
};

// OLE automation VARIANT type codes, as Value::VarType reports them.
enum VarEnum : std::uint16_t {
    VT_EMPTY = 0,
    VT_NULL = 1,
    VT_I4 = 3,
    VT_R8 = 5,
    VT_DATE = 7,
    VT_BSTR = 8,
    VT_BOOL = 11,
    VT_DECIMAL = 14,
    VT_UI1 = 17,
    VT_I8 = 20,
    VT_ARRAY = 0x2000,
};

}  // namespace ado
