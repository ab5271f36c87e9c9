/*
 * Builds the ADO layer's exceptions and finds their fixed texts. A failure with diagnostic records
 * copies source and description from the first record and gets its meaning from that record's
 * SQLSTATE, looked up first as a whole state and then by class. A misuse error has only its code,
 * which is looked up in a table of its own. Lookups here do not fail: whatever no table holds
 * becomes kUnspecified. Errors::Item throws such a misuse error itself, which cannot recurse
 * because Layer builds its result without touching any records.
 */
#include "platform/ado/ComError.h"


namespace ado {

namespace {

// One row of either SQLSTATE table: state holds five characters in kStateTexts and two in
// kClassTexts. Both pointers refer to string literals, so they stay valid for the whole run.
struct StateText {
    const char* state;
    const char* text;
};

// ODBC's SQLSTATEs and their short texts.
constexpr StateText kStateTexts[] = {
    {"01000", "General warning"},
    {"01001", "Cursor operation conflict"},
    {"01002", "Disconnect error"},
    {"01003", "NULL value eliminated in set function"},
    {"01004", "String data, right truncated"},
    {"01006", "Privilege not revoked"},
    {"01007", "Privilege not granted"},
    {"01S00", "Invalid connection string attribute"},
    {"01S01", "Error in row"},
    {"01S02", "Option value changed"},
    {"01S06", "Attempt to fetch before the result set returned the first rowset"},
    {"01S07", "Fractional truncation"},
    {"01S08", "Error saving File DSN"},
    {"01S09", "Invalid keyword"},
    {"07001", "Wrong number of parameters"},
    {"07002", "COUNT field incorrect"},
    {"07005", "Prepared statement not a cursor-specification"},
    {"07006", "Restricted data type attribute violation"},
    {"07009", "Invalid descriptor index"},
    {"07S01", "Invalid use of default parameter"},
    {"08001", "Client unable to establish connection"},
    {"08002", "Connection name in use"},
    {"08003", "Connection does not exist"},
    {"08004", "Server rejected the connection"},
    {"08007", "Connection failure during transaction"},
    {"08S01", "Communication link failure"},
    {"21S01", "Insert value list does not match column list"},
    {"21S02", "Degree of derived table does not match column list"},
    {"22001", "String data, right truncated"},
    {"22002", "Indicator variable required but not supplied"},
    {"22003", "Numeric value out of range"},
    {"22007", "Invalid datetime format"},
    {"22008", "Datetime field overflow"},
    {"22012", "Division by zero"},
    {"22015", "Interval field overflow"},
    {"22018", "Invalid character value for cast specification"},
    {"22019", "Invalid escape character"},
    {"22025", "Invalid escape sequence"},
    {"22026", "String data, length mismatch"},
    {"23000", "Integrity constraint violation"},
    {"24000", "Invalid cursor state"},
    {"25000", "Invalid transaction state"},
    {"25S01", "Transaction state"},
    {"25S02", "Transaction is still active"},
    {"25S03", "Transaction is rolled back"},
    {"28000", "Invalid authorization specification"},
    {"34000", "Invalid cursor name"},
    {"3C000", "Duplicate cursor name"},
    {"3D000", "Invalid catalog name"},
    {"3F000", "Invalid schema name"},
    {"40001", "Serialization failure"},
    {"40002", "Integrity constraint violation"},
    {"40003", "Statement completion unknown"},
    {"42000", "Syntax error or access violation"},
    {"42S01", "Base table or view already exists"},
    {"42S02", "Base table or view not found"},
    {"42S11", "Index already exists"},
    {"42S12", "Index not found"},
    {"42S21", "Column already exists"},
    {"42S22", "Column not found"},
    {"44000", "WITH CHECK OPTION violation"},
    {"HY000", "General error"},
    {"HY001", "Memory allocation error"},
    {"HY003", "Invalid application buffer type"},
    {"HY004", "Invalid SQL data type"},
    {"HY007", "Associated statement is not prepared"},
    {"HY008", "Operation canceled"},
    {"HY009", "Invalid use of null pointer"},
    {"HY010", "Function sequence error"},
    {"HY011", "Attribute cannot be set now"},
    {"HY012", "Invalid transaction operation code"},
    {"HY013", "Memory management error"},
    {"HY014", "Limit on the number of handles exceeded"},
    {"HY015", "No cursor name available"},
    {"HY016", "Cannot modify an implementation row descriptor"},
    {"HY017", "Invalid use of an automatically allocated descriptor handle"},
    {"HY018", "Server declined cancel request"},
    {"HY019", "Non-character and non-binary data sent in pieces"},
    {"HY020", "Attempt to concatenate a null value"},
    {"HY021", "Inconsistent descriptor information"},
    {"HY024", "Invalid attribute value"},
    {"HY090", "Invalid string or buffer length"},
    {"HY091", "Invalid descriptor field identifier"},
    {"HY092", "Invalid attribute/option identifier"},
    {"HY095", "Function type out of range"},
    {"HY096", "Invalid information type"},
    {"HY097", "Column type out of range"},
    {"HY098", "Scope type out of range"},
    {"HY099", "Nullable type out of range"},
    {"HY100", "Uniqueness option type out of range"},
    {"HY101", "Accuracy option type out of range"},
    {"HY103", "Invalid retrieval code"},
    {"HY104", "Invalid precision or scale value"},
    {"HY105", "Invalid parameter type"},
    {"HY106", "Fetch type out of range"},
    {"HY107", "Row value out of range"},
    {"HY109", "Invalid cursor position"},
    {"HY110", "Invalid driver completion"},
    {"HY111", "Invalid bookmark value"},
    {"HYC00", "Optional feature not implemented"},
    {"HYT00", "Timeout expired"},
    {"HYT01", "Connection timeout expired"},
    {"IM001", "Driver does not support this function"},
    {"IM002", "Data source name not found and no default driver specified"},
    {"IM003", "Specified driver could not be loaded"},
    {"IM004", "Driver's SQLAllocHandle on SQL_HANDLE_ENV failed"},
    {"IM005", "Driver's SQLAllocHandle on SQL_HANDLE_DBC failed"},
    {"IM006", "Driver's SQLSetConnectAttr failed"},
    {"IM007", "No data source or driver specified; dialog prohibited"},
    {"IM008", "Dialog failed"},
    {"IM009", "Unable to load translation DLL"},
    {"IM010", "Data source name too long"},
    {"IM011", "Driver name too long"},
    {"IM012", "DRIVER keyword syntax error"},
    {"IM013", "Trace file error"},
    {"IM014", "Invalid name of File DSN"},
    {"IM015", "Corrupt file data source"},
};

// A state outside the table answers with its class (the first two characters).
constexpr StateText kClassTexts[] = {
    {"01", "General warning"},
    {"07", "Dynamic SQL error"},
    {"08", "Connection exception"},
    {"21", "Cardinality violation"},
    {"22", "Data exception"},
    {"23", "Integrity constraint violation"},
    {"24", "Invalid cursor state"},
    {"25", "Invalid transaction state"},
    {"28", "Invalid authorization specification"},
    {"3D", "Invalid catalog name"},
    {"3F", "Invalid schema name"},
    {"40", "Transaction rollback"},
    {"42", "Syntax error or access violation"},
    {"44", "WITH CHECK OPTION violation"},
    {"HY", "General error"},
    {"IM", "Driver manager error"},
};

// The common fallback: for an error without records, for a code outside kLayerTexts, and for a
// SQLSTATE whose class is unknown.
constexpr const char* kUnspecified = "Unspecified error";

// Pairs a misuse code with its text. A kHr code added without a row here still works in
// ComError::Layer, but reads "Unspecified error".
struct LayerText {
    std::int32_t hresult;
    const char* text;
};

// ADO's own texts for these errors.
constexpr LayerText kLayerTexts[] = {
    {kHrProviderNotFound, "Provider cannot be found. It may not be properly installed."},
    {kHrObjectClosed, "Operation is not allowed when the object is closed."},
    {kHrObjectOpen, "Operation is not allowed when the object is open."},
    {kHrConnectionClosed,
     "The connection cannot be used to perform this operation. It is either closed or invalid "
     "in this context."},
    {kHrNoCurrentRecord,
     "Either BOF or EOF is True, or the current record has been deleted. Requested operation "
     "requires a current record."},
    {kHrItemNotFound,
     "Item cannot be found in the collection corresponding to the requested name or ordinal."},
    {kHrDataOverflow,
     "Conversion failed because the data value overflowed the data type used by the provider."},
};

}  // namespace

const Error& Errors::Item(long index) const
{
    // The sign is tested before the cast below, which would turn -1 into a huge position. In an
    // empty collection every index fails here.
    if (index < 0 || index >= Count()) {
        throw ComError::Layer(kHrItemNotFound, "ADODB.Errors");
    }
    // The reference points into the collection, so it must not be used after Clear or after the
    // collection is gone.
    return records_[static_cast<std::size_t>(index)];
}

// Takes the records over by move, so the body has to read the member errors_; the parameter is
// already emptied.
ComError::ComError(std::int32_t hresult, ado::Errors errors)
    : hresult_(hresult), errors_(std::move(errors))
{
    // Without this test an empty collection would make Item(0) throw a different error from inside
    // this constructor.
    if (errors_.Count() > 0) {
        // The ado:: prefix is needed because ComError has member functions called Error and
        // Errors, which hide the types inside the class.
        const ado::Error& first = errors_.Item(0);
        // A first record with state "42S02" gives the meaning "Base table or view not found",
        // while the description keeps the record's own wording. Later records stay reachable
        // through Errors() only.
        meaning_ = SqlStateText(first.SqlState);
        source_ = first.Source;
        description_ = first.Description;
    } else {
        // Source and description stay empty here, so what() returns an empty string and only the
        // code tells failures apart.
        meaning_ = kUnspecified;
    }
}

// Used by Layer alone. It leaves errors_ empty, so a caller that handles such an error must not
// expect an Item(0).
ComError::ComError(std::int32_t hresult, std::string meaning, std::string source,
                   std::string description)
    : hresult_(hresult),
      meaning_(std::move(meaning)),
      source_(std::move(source)),
      description_(std::move(description))
{
}

// Meant for the codes listed in kLayerTexts; source names the object that was misused, such as
// "ADODB.Errors". The error is returned, not thrown, so the caller has to throw it.
ComError ComError::Layer(std::int32_t hresult, const std::string& source)
{
    std::string text = kUnspecified;
    // Runs through the whole table without stopping; the codes in it are distinct, so at most one
    // row matches.
    for (const LayerText& entry : kLayerTexts) {
        if (entry.hresult == hresult) {
            text = entry.text;
        }
    }
    // The same text serves as meaning and as description, so what() is never empty for these
    // errors.
    return ComError(hresult, text, source, text);
}

// Tries the exact state, then its class, then the fallback. "22012" gives "Division by zero";
// "22023" is not listed and gives the class text "Data exception"; "99999" gives "Unspecified
// error".
std::string SqlStateText(const std::string& sqlState)
{
    // The whole state is tried first because it says more than its class. The comparison is exact,
    // so lower-case letters or padding would miss.
    for (const StateText& entry : kStateTexts) {
        if (sqlState == entry.state) {
            return entry.text;
        }
    }
    // A state shorter than two characters, such as the empty one of a record without a SQLSTATE,
    // has no class and goes straight to the fallback.
    if (sqlState.size() >= 2) {
        for (const StateText& entry : kClassTexts) {
            // Compares only the first two characters, so "HY" answers for any unlisted state that
            // begins with it.
            if (sqlState.compare(0, 2, entry.state) == 0) {
                return entry.text;
            }
        }
    }
    return kUnspecified;
}

}  // namespace ado
