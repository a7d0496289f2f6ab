/*
 * brenvik.h - the C interface of the embedded Brenvik client library (libbrenvik.so.5).
 *
 * Conventions that hold for every operation declared here:
 *
 *  1. Every operation returns a BvStatus, except where its block says otherwise. A status is a
 *     success exactly when its lowest bit is 1. Codes are 0x085a8000 + 8 * message + severity
 *     (severity 1 success, 0 warning, 2 error, 4 fatal).
 *  2. Statuses come in two numberings of the same names (BRENVIK_x and BRENVIK2_x below). The
 *     operations behind the SQL commands that name statuses by numbering 2 (BvSQLExec,
 *     BvSQLNextRow, BvSQLSetSelectionName, BvSQLGetSelectionNumberObjects,
 *     BvSQLOpenSelectionStream, BvSQLFreeSelection, BvSQLGetSelection, BvSQLGetSelectionName,
 *     and their BvSQL_ / BvSQLM forms) return numbering 2; every other operation returns
 *     numbering 1. BRENVIK_ENDOFSTREAM is the same code in both.
 *  3. An operation that exists twice takes its class, attribute, relationship, index or selection
 *     by name in the Bv (BvSQL) form and by identifier or number in the Bv_ (BvSQL_) form.
 *  4. Out-parameters are the caller's storage. A null pointer in place of one means that result is
 *     not wanted. An operation that fails leaves an out-parameter unchanged unless its block says
 *     otherwise, and makes no change to the database.
 *  5. Connections, streams, statements and selections are small positive integers from tables,
 *     never addresses, and never reused while the library is loaded (see 11). Any value passed in
 *     is checked; one that names nothing gives a failure status. Object identifiers are never 0
 *     and stay below 2^31.
 *  6. Memory handed out by the library (the BvError text, list storage, version names) belongs to
 *     the library until the point its block names. Names from the BvM operations belong to the
 *     caller, who releases them with BvMFree.
 *  7. Every operation except BvCurrentConnection, BvError, BvTimePrint, BvTimeExtract and
 *     BvMFree acts on the current connection unless it takes a connection handle.
 *  8. Nothing throws across this interface; the library is not thread-safe (the host runs one
 *     command at a time).
 *  9. A database file is read on demand: connecting checks its header and its directory, and an
 *     object's stored form is checked when it is first read. Damage found then fails that read (any
 *     operation that reads the object, also a query that only tests or orders by its values) with
 *     BRENVIK_DBNOTINIT, never a null value, a row left out or an object skipped with success;
 *     nothing else is affected. The older forms that a named version keeps are checked when access
 *     to that version starts: damage there fails the start (BRENVIK_DBNOTINIT). The commits since
 *     the file was last rewritten follow it as records, each checked when read: a record cut short
 *     or failing its checksum at the end is a torn last write (a crash during a commit), ignored
 *     and cut off by the next commit; one that a whole record follows is damage, and connecting and
 *     starting a transaction or version access fail with BRENVIK_DBNOTINIT naming its offset,
 *     cutting nothing. So does a record that changes an object whose stored form is damaged. A
 *     database file that another user owns is read but never written: a read-write transaction on
 *     it is refused with BRENVIK_OPDENIED. Objects read are kept decoded for every connection of
 *     the process within 128 MiB per open database file. Once the decoded objects near that, a read
 *     of one value or of the class of an object that is not decoded (BvGetValue, a query's
 *     conditions, orders and rows, an entry point stream, a class test) reads it from the file
 *     without decoding or keeping it; any other read decodes it, and past the 128 MiB the objects
 *     that no transaction or version access holds are dropped and decoded again when next read. So
 *     reading a whole database, however large, takes at most that memory, the file's pages read,
 *     the objects that the open transactions changed, and per connection the objects committed
 *     since the file's last checkpoint (at most 4 MiB of the file's log).
 * 10. A commit is read by no one, in any process, before it is durable (flushed to disk). A
 *     connect, transaction start or version access that comes while another connection's commit
 *     is being made durable waits for it, at most 10 s, then fails with BRENVIK_WRITEWAITTIME.
 * 11. The library's state ends with the process, however it ends (a return from main, exit, a host
 *     that quits, also after an error), and when the library is unloaded (a host that unloads its
 *     last module: Octave on clear all, clear functions or clear -f). Whatever is still open then
 *     is freed as by BvFreeConnection: open transactions end without writing (their changes are
 *     gone), version access ends, the write locks are released and the files closed, silently.
 *     Exit handlers registered after the library was loaded (by a program linked with it: any
 *     that main registers) run before this and may still call the library. A load after an
 *     unload starts afresh: handles count from 1 again, so a handle kept from before names
 *     nothing, or what the new load gave that number.
 * 12. A child made by fork inherits copies of its parent's connections, but the parent's
 *     transactions and write locks stay the parent's. In the child, BvCommitTransaction and
 *     BvAbortTransaction of a transaction the parent started give BRENVIK_TRANSNOTALLOWED and
 *     write nothing; its reads and changes there touch only the child's copy, which can only be
 *     dropped: disconnecting or freeing the connection, or the child's end, lets the child's copies
 *     go without releasing the parent's lock. A transaction the child starts itself (on a
 *     connection without one, or a new connection) is its own, and waits for the parent's lock as
 *     another process's does.
 */
#ifndef BRENVIK_H
#define BRENVIK_H

#include <stddef.h>
#include <stdint.h>
#include <stdio.h>

#ifdef __cplusplus
extern "C" {
#endif

#if defined(__GNUC__)
#define BV_API __attribute__((visibility("default")))
#else
#define BV_API
#endif

typedef int32_t BvStatus;

/* ---------------------------------------------------------------- status codes */

#define BRENVIK_FACILITY 0x085a0000u

/* X(name, message number in numbering 1, message number in numbering 2, severity), in code
 * order. Message 0 is the facility value itself. */
#define BRENVIK_STATUS_TABLE(X) \
    X(M_FACILITY, 0, 0, 0) \
    X(SUCCESS, 1, 1, 1) \
    X(WARNING, 2, 2, 0) \
    X(ALREADYSUCC, 3, 3, 2) \
    X(ARRAYTOOSMALL, 4, 4, 2) \
    X(ATTEXPECTED, 5, 5, 2) \
    X(CLASSEXISTS, 6, 6, 2) \
    X(CLASSEXPECTED, 7, 7, 2) \
    X(CLASSWITHINSTANCES, 8, 8, 2) \
    X(CLASSWITHMETHODS, 9, 9, 2) \
    X(CONNECTREJECT, 10, 10, 2) \
    X(CONNLOST, 11, 11, 2) \
    X(DBNAMETOOLONG, 12, 12, 2) \
    X(DBNOTINIT, 14, 14, 2) \
    X(DEADLOCK, 15, 15, 2) \
    X(DEADLOCKABORT, 16, 16, 2) \
    X(DEFAULTERRORMETH, 17, 17, 2) \
    X(EMPTYSTRING, 18, 18, 2) \
    X(ENDOFSTREAM, 19, 19, 2) \
    X(ERROR, 20, 20, 2) \
    X(EXCEEDSLIMIT, 21, 21, 2) \
    X(FROZENOBJECT, 22, 22, 2) \
    X(INAUNIVERSMETH, 23, 23, 2) \
    X(INCOMPCRITERIANUMBER, 24, 24, 2) \
    X(INCOMPCRITERIASIZE, 25, 25, 2) \
    X(INCOMPOP, 26, 26, 2) \
    X(INCOMPRANKVALUE, 27, 27, 2) \
    X(INCOMPTYPE, 28, 28, 2) \
    X(INCOMPVERSION, 29, 29, 2) \
    X(INDEXEDATT, 30, 30, 2) \
    X(INDEXEXISTS, 31, 31, 2) \
    X(INDEXEXPECTED, 36, 36, 2) \
    X(INDEXINCREATION, 37, 37, 2) \
    X(INSUFARGS, 38, 38, 2) \
    X(INTERNALERROR, 39, 39, 2) \
    X(INVALARG, 40, 40, 2) \
    X(INVALATTMODIF1, 41, 41, 2) \
    X(INVALATTMODIF2, 42, 42, 2) \
    X(INVALATTMODIF3, 43, 43, 2) \
    X(INVALATTMODIF4, 44, 44, 2) \
    X(INVALATTMODIF5, 45, 45, 2) \
    X(INVALATTMODIF6, 46, 46, 2) \
    X(INVALATTREMOVE, 47, 47, 2) \
    X(INVALATTTYPE, 48, 48, 2) \
    X(INVALBOOL, 49, 49, 2) \
    X(INVALCARDINALITY, 50, 50, 2) \
    X(INVALCLASSMODIF10, 51, 51, 2) \
    X(INVALCLASSMODIF11, 52, 52, 2) \
    X(INVALCLASSMODIF1, 53, 53, 2) \
    X(INVALCLASSMODIF2, 54, 54, 2) \
    X(INVALCLASSMODIF3, 55, 55, 2) \
    X(INVALCLASSMODIF4, 56, 56, 2) \
    X(INVALCLASSMODIF5, 57, 57, 2) \
    X(INVALCLASSMODIF6, 58, 58, 2) \
    X(INVALCLASSMODIF7, 59, 59, 2) \
    X(INVALCLASSMODIF9, 60, 60, 2) \
    X(INVALCOMMIT, 61, 61, 2) \
    X(INVALCONNECTION, 62, 62, 2) \
    X(INVALCONNECTIONSTATE, 63, 63, 2) \
    X(INVALCONNECTOPTION, 64, 64, 2) \
    X(INVALCREATION, 65, 65, 2) \
    X(INVALCRITERIACLASS, 66, 66, 2) \
    X(INVALCRITERIANB, 67, 67, 2) \
    X(INVALCRITERIAORDER, 68, 68, 2) \
    X(INVALCRITERIASIZE, 69, 69, 2) \
    X(INVALCRITERION, 70, 70, 2) \
    X(INVALDATAACCESSMODE, 71, 71, 2) \
    X(INVALDESTINATION, 72, 72, 2) \
    X(INVALDIM, 73, 73, 2) \
    X(INVALDIRECTION, 74, 74, 2) \
    X(INVALFIELD, 75, 75, 2) \
    X(INVALFUNCTYPE, 76, 76, 2) \
    X(INVALINDEXMODIF1, 77, 77, 2) \
    X(INVALINDEXMODIF2, 78, 78, 2) \
    X(INVALINDEXMODIF3, 79, 79, 2) \
    X(INVALINDEXMODIF4, 80, 80, 2) \
    X(INVALINDEXMODIF5, 81, 81, 2) \
    X(INVALINTERVAL, 82, 82, 2) \
    X(INVALIREL, 83, 83, 2) \
    X(INVALLISTOFFSET, 84, 84, 2) \
    X(INVALLISTSIZE, 85, 85, 2) \
    X(INVALLOCK, 86, 86, 2) \
    X(INVALMAPFUNCTION, 87, 87, 2) \
    X(INVALMODIF, 88, 88, 2) \
    X(INVALNAMESIZE, 89, 89, 2) \
    X(INVALNB, 90, 90, 2) \
    X(INVALOP, 92, 91, 2) \
    X(INVALOVERRID, 93, 92, 2) \
    X(INVALPASSWD, 94, 93, 2) \
    X(INVALPASSWDLEN, 95, 94, 2) \
    X(INVALPRIO, 96, 95, 2) \
    X(INVALPROPREMOVE, 97, 96, 2) \
    X(INVALRANK, 98, 97, 2) \
    X(INVALRANKINDEX, 99, 98, 2) \
    X(INVALREL, 100, 99, 2) \
    X(INVALRELDELETE, 101, 100, 2) \
    X(INVALRELMODIF1, 102, 101, 2) \
    X(INVALRELMODIF2, 103, 102, 2) \
    X(INVALRELMODIF3, 104, 103, 2) \
    X(INVALRELMODIF4, 105, 104, 2) \
    X(INVALRELMODIF5, 106, 105, 2) \
    X(INVALSELECTION, 108, 106, 2) \
    X(INVALSELECTOR, 109, 107, 2) \
    X(INVALSTATUS, 110, 108, 2) \
    X(INVALSTREAM, 111, 109, 2) \
    X(INVALSTRINGSIZE, 112, 110, 2) \
    X(INVALSUCCESSOR, 113, 111, 2) \
    X(INVALSUCCREMOVE, 114, 112, 2) \
    X(INVALSUCCSNB, 115, 113, 2) \
    X(INVALSUPCLASS, 116, 114, 2) \
    X(INVALTIMEINTERVAL, 117, 115, 2) \
    X(INVALTIMESTAMP, 118, 116, 2) \
    X(INVALTYPE, 119, 117, 2) \
    X(INVALUSERNAMELEN, 120, 118, 2) \
    X(INVALWAITTIME, 121, 119, 2) \
    X(MANYCLASSES, 122, 120, 2) \
    X(MANYMETHODS, 123, 121, 2) \
    X(MANYUNIMETH, 124, 122, 2) \
    X(MESSWITHINTERP, 125, 123, 2) \
    X(METASCHEMAOBJECT, 126, 124, 2) \
    X(METHODEXPECTED, 127, 125, 2) \
    X(MULTIPLYDEFINEDPROP, 128, 126, 2) \
    X(NESTEDTRANS, 129, 127, 2) \
    X(NESTEDVERSION, 130, 128, 2) \
    X(NOCURRENTCONNECTION, 131, 129, 2) \
    X(NODEFINEDFUNC, 132, 130, 2) \
    X(NOFREETOKEN, 133, 131, 2) \
    X(NOSCANNABLEINDEX, 134, 132, 2) \
    X(NOSECURITY, 135, 133, 2) \
    X(NOSUCCESSORS, 136, 134, 2) \
    X(NOSUCHATT, 137, 135, 2) \
    X(NOSUCHCLASS, 138, 136, 2) \
    X(NOSUCHCLASSATT, 139, 137, 2) \
    X(NOSUCHCLASSINDEX, 140, 138, 2) \
    X(NOSUCHCLASSMESS, 141, 139, 2) \
    X(NOSUCHCLASSREL, 142, 140, 2) \
    X(NOSUCHDB, 143, 141, 2) \
    X(NOSUCHFUNC, 144, 142, 2) \
    X(NOSUCHHOST, 145, 143, 2) \
    X(NOSUCHINDEX, 146, 144, 2) \
    X(NOSUCHMESSAGE, 148, 146, 2) \
    X(NOSUCHMETHOD, 149, 147, 2) \
    X(NOSUCHREL, 150, 148, 2) \
    X(NOSUCHSELECTION, 151, 149, 2) \
    X(NOSUCHSUCC, 152, 150, 2) \
    X(NOSUCHVERSION, 153, 151, 2) \
    X(NOTASCII, 154, 152, 2) \
    X(NOTDISCONN, 155, 153, 2) \
    X(NOTENOUGHSPACE, 156, 154, 2) \
    X(NOTIMPLEMENTED, 157, 155, 2) \
    X(NOTINAMETHOD, 158, 156, 2) \
    X(NOTRANORVERSION, 159, 157, 2) \
    X(NOTRANS, 160, 158, 2) \
    X(NOVALUE, 161, 159, 2) \
    X(NOVERSIONACCESS, 162, 160, 2) \
    X(NULLPOINTER, 163, 161, 2) \
    X(OBJECTDELETED, 165, 162, 2) \
    X(OBJECTNOTFOUND, 166, 163, 2) \
    X(OPDENIED, 167, 164, 2) \
    X(OVERRIDENVIOLATION, 168, 165, 2) \
    X(PROPERTYEXPECTED, 169, 166, 2) \
    X(RECURSIVESETVALUE, 170, 167, 2) \
    X(RELEXPECTED, 171, 168, 2) \
    X(SCHEMAWITHDAEMONS, 172, 169, 2) \
    X(SELECTIONEXISTS, 173, 170, 2) \
    X(SELECTIONSTREAMOPEN, 174, 171, 2) \
    X(SELECTOREXISTS, 175, 172, 2) \
    X(SERVERPREINITED, 176, 173, 2) \
    X(SFUNCERRORABORT, 177, 174, 2) \
    X(SFUNCREDEFINED, 178, 175, 2) \
    X(SQLERROR, 179, 176, 2) \
    X(STREAMCLOSED, 180, 177, 2) \
    X(STREAMNOTOPENED, 181, 178, 2) \
    X(STREAMOPENED, 182, 179, 2) \
    X(SYSTEMERROR, 183, 180, 2) \
    X(TRANABORTED, 184, 181, 2) \
    X(TRANSNOTALLOWED, 185, 182, 2) \
    X(TRANSOPENED, 186, 183, 2) \
    X(TYPEMISMATCH, 187, 184, 2) \
    X(TYPENOTALLOWED, 188, 185, 2) \
    X(UMEXPECTED, 189, 186, 2) \
    X(UNEXPECTEDDUPLICATES, 190, 187, 2) \
    X(UUNLOADABLEEP, 191, 188, 2) \
    X(UNLOADABLEOBJECT, 192, 189, 2) \
    X(USERERROR, 193, 190, 2) \
    X(VERSIONMODE, 194, 191, 2) \
    X(WAITTIME, 195, 192, 2) \
    X(WRITEWAITTIME, 196, 193, 2) \
    X(CONNTIMEOUT, 197, 194, 4) \
    X(FATAL, 198, 195, 4) \
    X(INVALCLASSMODIF8, 199, 196, 4) \
    X(INVALRELREMOVE, 200, 197, 4) \
    X(INVALWHERE, 201, 198, 4) \
    X(INVTRANSPORT, 202, 199, 4) \
    X(MEMORYFAULT, 203, 200, 4) \
    X(NOPMADDR, 204, 201, 4) \
    X(PMCONFAILED, 205, 202, 4) \
    X(TRANSDISABLED, 206, 203, 4) \
    X(AMBIGUOUS_IDENTIFIER, 207, 204, 2) \
    X(CLASS_NAME_USED, 209, 206, 2) \
    X(CONNECTION_NAME_USED, 210, 207, 2) \
    X(CONSTANT_TOO_LONG, 212, 209, 2) \
    X(DIVISION_BY_ZERO, 213, 210, 2) \
    X(ERROR_DURING_EXEC, 214, 211, 2) \
    X(FAILURE, 215, 212, 2) \
    X(INVALID_ALIAS, 216, 213, 2) \
    X(INVALID_CLASS, 217, 214, 2) \
    X(INVALID_ESCAPE_CHAR, 221, 218, 2) \
    X(INVALID_IDENTIFIER, 222, 219, 2) \
    X(INVALID_NUM_VALUE, 224, 221, 2) \
    X(INVALID_PROPERTY, 226, 222, 2) \
    X(INVALID_REQUEST, 227, 223, 2) \
    X(INVALID_SCALAR_VALUE, 229, 224, 2) \
    X(INVALID_TIMESTAMP, 232, 226, 2) \
    X(NO_CONNECTION, 235, 228, 2) \
    X(NO_SUCH_CONNECTION, 236, 229, 2) \
    X(SELECTION_NAME_USED, 241, 230, 2) \
    X(STMT_TOO_COMPLEX, 244, 231, 2) \
    X(SYNTAX_ERROR, 245, 232, 2) \
    X(INVALID_LABEL, 253, 238, 2)

#define BRENVIK_STATUS_CODE(message, severity) \
    ((int32_t)(BRENVIK_FACILITY | ((message) ? (0x8000u | ((uint32_t)(message) << 3) | (uint32_t)(severity)) : 0u)))

#define BRENVIK_ENUM_1(name, m1, m2, sev) BRENVIK_##name = BRENVIK_STATUS_CODE(m1, sev),
#define BRENVIK_ENUM_2(name, m1, m2, sev) BRENVIK2_##name = BRENVIK_STATUS_CODE(m2, sev),
enum BvStatusNumbering1 { BRENVIK_STATUS_TABLE(BRENVIK_ENUM_1) };
enum BvStatusNumbering2 { BRENVIK_STATUS_TABLE(BRENVIK_ENUM_2) };
#undef BRENVIK_ENUM_1
#undef BRENVIK_ENUM_2

/* ---------------------------------------------------------------- value types */

/* Type codes of the type table (attribute and column types). */
enum BvTypeCode {
    BV_MIN_TYPE = 0, BV_OID = 1, BV_NULL = 4, BV_AUDIO = 5, BV_IMAGE = 6, BV_VIDEO = 7,
    BV_TEXT = 8, BV_CHAR = 9, BV_BOOLEAN = 10, BV_BOOLEAN_LIST = 11, BV_STRING = 14,
    BV_STRING_LIST = 15, BV_STRING_ARRAY = 16, BV_DOUBLE = 18, BV_DOUBLE_LIST = 19,
    BV_DOUBLE_ARRAY = 20, BV_FLOAT = 22, BV_FLOAT_LIST = 23, BV_FLOAT_ARRAY = 24, BV_DATE = 26,
    BV_DATE_LIST = 27, BV_TIMESTAMP = 30, BV_TIMESTAMP_LIST = 31, BV_INTERVAL = 34,
    BV_INTERVAL_LIST = 35, BV_BYTE = 38, BV_BYTES = 39, BV_BYTE_ARRAY = 40, BV_SHORT = 42,
    BV_SHORT_LIST = 43, BV_SHORT_ARRAY = 44, BV_INTEGER = 46, BV_INTEGER_LIST = 47,
    BV_INTEGER_ARRAY = 48, BV_LONG = 50, BV_LONG_LIST = 51, BV_NUMERIC = 54,
    BV_NUMERIC_LIST = 55, BV_ENUM = 58, BV_ENUM_LIST = 59, BV_MAX_TYPE = 62
};

/* List positions. */
#define BV_BEGIN_OFFSET 0
#define BV_END_OFFSET (-1)
#define BV_CURRENT_OFFSET (-2)

/* ---------------------------------------------------------------- records */

/* A timestamp: 16 bytes. */
typedef struct BvTimestamp {
    uint16_t year;
    uint16_t month;        /* 1 to 12 */
    uint16_t day;          /* 1 to 31 */
    uint16_t hour;         /* 0 to 23 */
    uint16_t minute;       /* 0 to 59 */
    uint16_t second;       /* 0 to 59 */
    uint32_t microseconds; /* 0 to 999999 */
} BvTimestamp;

/* The result of BvSQLExec: 536 bytes. */
#define BV_SQL_ERROR_RESULT 19 /* resultType of an SQL error with a location */
#define BV_SQL_MESSAGE_SIZE 512
typedef struct BvSQLExecResult {
    int32_t resultType;
    int32_t selection;       /* selection number of the objects found */
    uint32_t numberObjects;
    char message[BV_SQL_MESSAGE_SIZE]; /* NUL-terminated within the field */
    int32_t errorPosition;   /* from 1 */
    int32_t errorLine;       /* from 1 */
    int32_t errorCode;
} BvSQLExecResult;

/* One key criterion of an index: 16 bytes. */
typedef struct BvIndexCriterion {
    uint32_t attributeKey;
    int32_t type;
    int32_t size;
    int32_t order;
} BvIndexCriterion;

/* An index's criteria: 72 bytes, at most four criteria. */
#define BV_MAX_INDEX_CRITERIA 4
#define BV_MAX_INDEX_CLASSES 4
typedef struct BvIndexInfo {
    uint32_t reserved;
    uint32_t nbOfCriteria;
    BvIndexCriterion criteria[BV_MAX_INDEX_CRITERIA];
} BvIndexInfo;

/* ---------------------------------------------------------------- errors and memory */

/* The text of the most recent failure of any operation ("" when none has failed). Owned by the
 * library; valid until the next failing call. Never null. */
BV_API const char *BvError(void);

/* Releases a name handed out by a BvM or BvSQLM operation. Null, or a pointer the library did not
 * hand out, does nothing. */
BV_API void BvMFree(void *name);

/* @@ section: timestamps @@ */
/* Directives of the timestamp layout: %D day (two digits), %b month ("Jan" to "Dec"; "???" for a
 * month out of range), %Y year (four digits), %H hour, %M minute, %S second (two digits each), %U
 * microseconds (six digits), %% a percent sign. Every other character is copied as it is. The
 * layout the library writes and reads is "%D-%b-%Y %H:%M:%S.%U", as "02-Feb-1999 08:33:21.123456"
 * (27 characters; a buffer of 28 bytes holds it). */

/* BvTimePrint: writes a timestamp through a format.
 *   t       in   the timestamp (any field values; they are printed as they are)
 *   format  in   NUL-terminated format; null writes the empty text
 *   buffer  out  the text, NUL-terminated; never more than size bytes are written, the NUL
 *                included; a text that does not fit is cut
 *   size    in   bytes at buffer; 0 writes nothing
 * Returns the length of the text written (without the NUL); 0 when buffer is null or size 0. */
BV_API int32_t BvTimePrint(BvTimestamp t, const char *format, char *buffer, uint32_t size);

/* BvTimeExtract: reads a timestamp written in the layout above.
 *   text  in   NUL-terminated, exactly "DD-Mon-YYYY HH:MM:SS.UUUUUU" (month "Jan" to "Dec" in
 *              any case: "feb" and "FEB" are February too; nothing before or after)
 *   t     out  the timestamp; unchanged unless the text is read
 * Returns non-zero when the text was read, 0 for a null pointer, another layout or an impossible
 * date or time (month 13, 30 February, 29 February of a year that is not a leap year, hour 24,
 * minute or second 60, year 0). */
BV_API int32_t BvTimeExtract(const char *text, BvTimestamp *t);
/* @@ end: timestamps @@ */

/* @@ section: connections, options, transactions and versions @@ */
/* A connection is allocated, connected to one database, made current, disconnected and freed.
 * Handles count from 1 and are never reused; a freed handle gives BRENVIK_INVALCONNECTION.
 * Every operation below returns numbering 1. Besides the statuses listed, any operation may return
 * BRENVIK_MEMORYFAULT or BRENVIK_INTERNALERROR. */

/* BvCreateDatabase: creates an empty database (for the SQL shell and tests).
 *   host  in  "localhost", "127.0.0.1" or this machine's name
 *   name  in  a plain name: 1 to 64 letters, digits or underscores
 * The database is the file <name>.bvdb in the data folder: $BRENVIK_DATA, else $HOME/.brenvik/data,
 * else /tmp/brenvik-<uid>; the folder is made (mode 0700) when missing and the file is mode 0600.
 * Beside it lie <name>.lock (the write lock), <name>.v<n>.bvdb (files that earlier versions of the
 * library kept for named versions, mode 0600, until the database's next checkpoint takes their
 * versions into its file and removes them) and, while a checkpoint or a create writes a new file, a
 * temporary file <name>.bvdb.tmp.<random> or <name>.bvdb.new.<process>.<random>, made anew
 * (O_EXCL), so that nothing another program put in the folder is taken for one; the next checkpoint
 * or create removes this user's stale ones. The data folder may be a symbolic link; the files in it
 * may not: the engine never follows a link at one of their names, and refuses a link there (or
 * anything but a regular file), leaving it as it is: BRENVIK_DBNOTINIT for the database file
 * (BvConnectDatabase, BvStartTransaction), BRENVIK_SYSTEMERROR for the lock file
 * (BvStartTransaction).
 * Statuses: BRENVIK_SUCCESS; BRENVIK_NULLPOINTER; BRENVIK_NOSUCHHOST; BRENVIK_EMPTYSTRING,
 * BRENVIK_DBNAMETOOLONG, BRENVIK_INVALARG (name not plain); BRENVIK_INVALCREATION (it exists);
 * BRENVIK_SYSTEMERROR (folder or file cannot be made, or the folder cannot be flushed once the
 * new name is made: the name is then taken back, and no database is created). */
BV_API BvStatus BvCreateDatabase(const char *host, const char *name);

/* BvAllocateConnection: makes a new connection, not connected and not current.
 *   connection  out  its handle (1, 2, 3, ... in allocation order); unchanged on failure
 * Statuses: BRENVIK_SUCCESS; BRENVIK_NULLPOINTER; BRENVIK_EXCEEDSLIMIT (handles used up). */
BV_API BvStatus BvAllocateConnection(int32_t *connection);

/* BvConnectDatabase: connects an allocated connection to a database.
 *   connection  in  a live, not connected handle
 *   host        in  "localhost", "127.0.0.1" or this machine's name
 *   database    in  a plain name of an existing database (see BvCreateDatabase)
 *   user        in  null or any text; accepted and not kept (the engine has no accounts)
 *   password    in  null or any text; accepted, never kept, copied or printed
 * Statuses: BRENVIK_SUCCESS; BRENVIK_INVALCONNECTION; BRENVIK_INVALCONNECTIONSTATE (connected
 * already); BRENVIK_NULLPOINTER (host or database null); BRENVIK_NOSUCHHOST; BRENVIK_EMPTYSTRING,
 * BRENVIK_DBNAMETOOLONG, BRENVIK_INVALARG (name not plain); BRENVIK_NOSUCHDB; BRENVIK_DBNOTINIT
 * (the file is not a database, is damaged (convention 9), or is not a regular
 * file: a symbolic link, FIFO or folder at its name is refused at once, never followed or waited
 * on; it is left as it is); BRENVIK_INCOMPVERSION (a newer file format); BRENVIK_WRITEWAITTIME (a
 * commit of another connection was not made durable within 10 s: convention 10). */
BV_API BvStatus BvConnectDatabase(int32_t connection, const char *host, const char *database,
                                  const char *user, const char *password);

/* BvDisconnectDatabase: disconnects a connection; an open transaction is aborted, version access
 * ended, its streams closed and its selections and SQL statements freed (their handles name
 * nothing from then on, also after a new connect). The handle stays allocated.
 * Statuses: BRENVIK_SUCCESS; BRENVIK_INVALCONNECTION; BRENVIK_INVALCONNECTIONSTATE (not
 * connected). */
BV_API BvStatus BvDisconnectDatabase(int32_t connection);

/* BvFreeConnection: releases a connection in any state (disconnecting it first as above); when
 * it is current, no connection is current afterwards. Its version name text is released.
 * Statuses: BRENVIK_SUCCESS; BRENVIK_INVALCONNECTION. */
BV_API BvStatus BvFreeConnection(int32_t connection);

/* BvSetCurrentConnection: makes a live connection (connected or not) the current one.
 * Statuses: BRENVIK_SUCCESS; BRENVIK_INVALCONNECTION. */
BV_API BvStatus BvSetCurrentConnection(int32_t connection);

/* BvNoCurrentConnection: leaves no connection current (also when none was).
 * Statuses: BRENVIK_SUCCESS. */
BV_API BvStatus BvNoCurrentConnection(void);

/* BvCurrentConnection: the current connection's handle, 0 when none is current. Not a status. */
BV_API int32_t BvCurrentConnection(void);

/* Connection options and their values. */
#define BV_SERVER_EXECUTION_PRIORITY 0 /* 0 to 3, default 1; kept, no effect in the engine */
#define BV_LOCK_WAIT_TIME 1            /* milliseconds; 0 no wait, -1 forever; default 10000 */
#define BV_DATA_ACCESS_MODE 2          /* 0 modification (default), 1 read-only, 2 definition */
#define BV_LOCKING_POLICY 3            /* 0 default access, 1 access for update; kept only */

/* BvSetConnectionOption: sets one option of a live connection, in any state. The lock wait time
 * bounds how long a transaction start waits for the database's write lock held in another process
 * (a holder in this process is not waited for: see BvStartTransaction); the data access mode
 * is read when a transaction starts (read-only: no write lock, writes refused with
 * BRENVIK_OPDENIED).
 *   connection  in  a live handle
 *   option      in  0 to 3 as above
 *   value       in  the option's value
 * Statuses: BRENVIK_SUCCESS; BRENVIK_INVALCONNECTION; BRENVIK_INVALCONNECTOPTION;
 * BRENVIK_INVALPRIO; BRENVIK_INVALWAITTIME (below -1); BRENVIK_INVALDATAACCESSMODE;
 * BRENVIK_INVALLOCK (locking policy). */
BV_API BvStatus BvSetConnectionOption(int32_t connection, int32_t option, int32_t value);

/* BvStartTransaction: starts a transaction on the current connection, from the last committed
 * state of the database (it sees every commit made before, by any process). In the data access
 * modes 0 and 2 it takes the database's write lock, waiting at most the lock wait time for a
 * holder in another process. When another connection of this process holds it, that holder could
 * never commit while the process waits: the start fails at once with BRENVIK_DEADLOCK, whatever
 * the lock wait time (also -1, forever).
 *   number  in  any value; kept with the transaction, no other meaning
 * Statuses: BRENVIK_SUCCESS; BRENVIK_NOCURRENTCONNECTION; BRENVIK_INVALCONNECTIONSTATE (not
 * connected); BRENVIK_NESTEDTRANS (a transaction is open); BRENVIK_VERSIONMODE (version access is
 * open); BRENVIK_DEADLOCK (another connection of this process holds the write lock: it must commit
 * or abort first); BRENVIK_OPDENIED (a read-write transaction on a database file that another
 * user owns: convention 9); BRENVIK_WRITEWAITTIME (the lock wait time ran out, or a commit of another
 * connection was not made durable within 10 s: convention 10); BRENVIK_NOSUCHDB,
 * BRENVIK_DBNOTINIT, BRENVIK_INCOMPVERSION (the file went missing, is damaged or is no longer a
 * regular file); BRENVIK_SYSTEMERROR (also: the lock file is a symbolic link or not a regular
 * file, or this connection could not take back a failed commit: see BvCommitTransaction). The
 * write lock is held on the file that is at the lock file's name once it is taken (a lock file
 * that another program removed or replaced meanwhile is let go and the new one taken). */
BV_API BvStatus BvStartTransaction(int32_t number);

/* BvCommitTransaction: ends the current connection's transaction keeping its changes. The commit
 * is one record appended to the database file and flushed (its cost follows the change, not the
 * size of the database); now and then, when those records have grown to a quarter of the rest of
 * the file (at most 4 MiB of them), a commit also rewrites the file as a whole (a checkpoint: a
 * new file renamed over the old one), and a commit too large for a record is made that way. A
 * crash at any moment leaves either the last committed state or the new one; a record a crash cut
 * short is ignored (convention 9). A commit that changed nothing and names no version writes
 * nothing; one that names a version writes the record that keeps the name. A named version costs
 * the disk of what it holds that later states do not share: a checkpoint keeps in the new file the
 * older forms of the objects changed since each version (each form once, for all the versions it
 * serves), never a copy of the database. A commit that cannot get the disk space it needs fails
 * (BRENVIK_SYSTEMERROR) and leaves the database as it was; once space is freed, commits succeed
 * again.
 *   prefix       in   null, or 1 to 32 letters, digits or underscores: the committed state is also
 *                     kept as the named version "<prefix>_<n>" (n: the database's commit count)
 *   versionName  out  may be null; set to the version's name, or to null when no version was
 *                     made, whenever the transaction ends. The text belongs to the library and
 *                     stays valid until the connection's next commit or its free.
 * A bad prefix fails before anything is written; the transaction stays open.
 * The commit point is the flush of the record (for a commit made by a checkpoint, the rename of
 * the new file). A failure before it leaves the transaction open and the database as it was, and
 * no one ever reads the commit: a record whose write or flush failed is taken back out of the file.
 * Where the library cannot make sure of that, the connection makes no more commits (each fails
 * with BRENVIK_SYSTEMERROR saying so; free it and connect again), and while the record may still
 * read as whole, connects, transaction starts and version access to the database elsewhere wait
 * for it and give up (BRENVIK_WRITEWAITTIME) until this connection is freed, which tries once
 * more to take the record back. After the commit point the commit stands and the transaction
 * ends, whatever fails later (an allocation, reading the new file back): that fails only the
 * checkpoint, which a later commit tries again. The status is then BRENVIK_SUCCESS, with one
 * exception: when the data folder
 * could not be flushed after the rename of a commit made by a checkpoint, BRENVIK_SYSTEMERROR with
 * the transaction ended says that the commit is made and others read it, but a power loss may
 * undo it. After any failed folder flush the connection's next commit rewrites the file and its
 * name again (by a checkpoint).
 * Statuses: BRENVIK_SUCCESS; BRENVIK_NOCURRENTCONNECTION; BRENVIK_NOTRANS; BRENVIK_INVALARG (bad
 * prefix); BRENVIK_TRANSNOTALLOWED (a transaction that another process started, which writes
 * nothing: see convention 12); BRENVIK_OPDENIED (a prefix in a read-only transaction, which writes nothing);
 * BRENVIK_SYSTEMERROR (the file could not be written or flushed, or another writer committed to
 * it meanwhile (its lock file was removed or replaced by another program: nothing of that is cut
 * off or replaced), with the transaction open and the file holding its previous state; or the
 * folder's flush after the commit point failed, as above, with the transaction ended);
 * BRENVIK_WRITEWAITTIME (readers held the file for 10 s: the transaction stays open). */
BV_API BvStatus BvCommitTransaction(const char *prefix, const char **versionName);

/* BvAbortTransaction: ends the current connection's transaction dropping every change; the
 * database is exactly as at the transaction's start.
 * Statuses: BRENVIK_SUCCESS; BRENVIK_NOCURRENTCONNECTION; BRENVIK_NOTRANS;
 * BRENVIK_TRANSNOTALLOWED (a transaction that another process started: see convention 12). */
BV_API BvStatus BvAbortTransaction(void);

/* BvStartVersionAccess: starts read-only access on the current connection.
 *   versionName  in  null: the latest committed state; else a name that a commit handed out. A
 *                    named version reads the state it named for as long as the database exists,
 *                    from any process (also after checkpoints, from the database file itself).
 * Starting access to a named version costs what it differs in from the latest state (the objects
 * changed since it), however old it is.
 * Writes under version access give BRENVIK_VERSIONMODE.
 * Statuses: BRENVIK_SUCCESS; BRENVIK_NOCURRENTCONNECTION; BRENVIK_INVALCONNECTIONSTATE;
 * BRENVIK_NESTEDVERSION; BRENVIK_TRANSOPENED (a transaction is open); BRENVIK_NOSUCHVERSION;
 * BRENVIK_NOSUCHDB, BRENVIK_DBNOTINIT (the file went missing or is damaged: convention 9);
 * BRENVIK_WRITEWAITTIME (convention 10). */
BV_API BvStatus BvStartVersionAccess(const char *versionName);

/* BvEndVersionAccess: ends version access on the current connection.
 * Statuses: BRENVIK_SUCCESS; BRENVIK_NOCURRENTCONNECTION; BRENVIK_NOVERSIONACCESS. */
BV_API BvStatus BvEndVersionAccess(void);
/* @@ end: connections, options, transactions and versions @@ */

/* @@ section: values and lists @@ */
/*
 * Attribute values and list elements of data objects. Every operation here acts on the current
 * connection and returns numbering 1. The attribute is named relative to the object's class (own
 * or inherited) in the Bv form and by its identifier in the Bv_ form. Reading needs a transaction
 * or version access (BRENVIK_NOTRANORVERSION), writing a transaction (BRENVIK_NOTRANS).
 * Statuses common to all of them: BRENVIK_NOCURRENTCONNECTION, BRENVIK_NULLPOINTER (a null
 * attribute name), BRENVIK_OBJECTNOTFOUND, BRENVIK_NOSUCHATT (no such attribute at all: a name
 * that no class has, an identifier that names no attribute), BRENVIK_NOSUCHCLASSATT (an
 * attribute that the object's class lacks: a name only other classes have, another class's
 * attribute identifier),
 * BRENVIK_INVALTYPE (a type code that no value can have), BRENVIK_INCOMPTYPE (a value that
 * cannot be converted to or from the attribute's type), BRENVIK_EXCEEDSLIMIT (a number outside
 * the range of the type it goes to), BRENVIK_MEMORYFAULT, BRENVIK_INTERNALERROR. A call that fails
 * changes neither the database nor any out-parameter, except where a block says otherwise.
 *
 * Value layouts (the bytes of one value in the caller's storage, machine byte order):
 *   BV_OID uint32; BV_BOOLEAN, BV_BYTE uint8; BV_SHORT int16; BV_INTEGER, BV_ENUM int32;
 *   BV_LONG, BV_INTERVAL int64 (an interval in microseconds); BV_DOUBLE, BV_NUMERIC double;
 *   BV_FLOAT float; BV_TIMESTAMP, BV_DATE a BvTimestamp; BV_STRING, BV_TEXT, BV_CHAR the text and
 *   its terminating zero byte.
 *   A list is its elements end to end, each in the layout of its element type (BV_BYTES,
 *   BV_AUDIO, BV_IMAGE, BV_VIDEO one uint8 a byte; BV_BOOLEAN_LIST uint8; BV_SHORT_LIST int16;
 *   BV_INTEGER_LIST, BV_ENUM_LIST int32; BV_LONG_LIST, BV_INTERVAL_LIST int64; BV_DOUBLE_LIST,
 *   BV_NUMERIC_LIST double; BV_FLOAT_LIST float; BV_TIMESTAMP_LIST, BV_DATE_LIST BvTimestamp),
 *   except BV_STRING_LIST: its texts one after the other, each with its terminating zero byte.
 *   Lists given to the library (BvSetValue, BvSetListElements) are always doubles, one per
 *   element, whatever the list type; each is converted to the attribute's element type.
 */

/*
 * BvGetValue, Bv_GetValue: reads one attribute value of an object.
 *  object         in   the object.
 *  attribute      in   the attribute's name (BvGetValue, not null) or identifier (Bv_GetValue).
 *  type           in/out  null or 0: no wanted type, the value comes at the attribute's own type;
 *                 otherwise the wanted type, to which the value is converted. After a successful
 *                 call, the type of the value delivered.
 *  value          out  null: the value is not wanted. Otherwise its place: for a wanted type
 *                 BV_OID, BV_DOUBLE, BV_FLOAT, BV_TIMESTAMP, BV_SHORT, BV_INTEGER or BV_LONG
 *                 exactly that type's width; for any other wanted type or none, *size bytes (so
 *                 size must not be null). Nothing is written past the place.
 *  rank           out  null, or 1 for a list value and 0 for any other.
 *  size           in/out  null, or the size of the place (see value) before the call; after the
 *                 call the value's size in bytes in its layout (a text counts its zero byte).
 *                 When the value does not fit the place: BRENVIK_ARRAYTOOSMALL, the needed size
 *                 in *size and nothing else changed.
 *  defaultValueP  out  null, or 1 when the object holds no value of its own for the attribute
 *                 (the attribute's default is delivered), 0 when it does.
 * Statuses: BRENVIK_SUCCESS, BRENVIK_ARRAYTOOSMALL, BRENVIK_INSUFARGS (a place for a value of no
 * fixed width without a size), and the common ones.
 */
BV_API BvStatus BvGetValue(uint32_t object, const char *attribute, int32_t *type, void *value,
                           uint32_t *rank, uint32_t *size, uint32_t *defaultValueP);
BV_API BvStatus Bv_GetValue(uint32_t object, uint32_t attribute, int32_t *type, void *value,
                            uint32_t *rank, uint32_t *size, uint32_t *defaultValueP);

/*
 * BvSetValue, Bv_SetValue: writes one attribute value of an object.
 *  object, attribute  as for BvGetValue.
 *  type           in   the type of the value given; it is converted to the attribute's type.
 *  value          in   the value in the layout of type (above); for a list type rank must be 1
 *                 and the list is dimension doubles. Read only for the length of the call. A
 *                 null value is refused (BRENVIK_NOVALUE): the attribute keeps its value.
 *  rank           in   0 for a single value, 1 for a list; then one more argument follows:
 *  dimension      in   (uint32_t, only with rank 1) the number of elements of the list. The
 *                 caller guarantees that value holds that many doubles.
 * Statuses: BRENVIK_SUCCESS, BRENVIK_NOVALUE, BRENVIK_INVALRANK (a rank above 1),
 * BRENVIK_INCOMPRANKVALUE (rank 1 with a single value, rank 0 with a list),
 * BRENVIK_INVALTIMESTAMP (a record that names no real date and time), and the common ones.
 */
BV_API BvStatus BvSetValue(uint32_t object, const char *attribute, int32_t type,
                           const void *value, uint32_t rank, ...);
BV_API BvStatus Bv_SetValue(uint32_t object, uint32_t attribute, int32_t type,
                            const void *value, uint32_t rank, ...);

/*
 * BvGetListElements, Bv_GetListElements: reads a range of the elements of a list attribute.
 *  object, attribute  as for BvGetValue.
 *  type           in   the list type in which the elements are wanted (converted from the
 *                 attribute's list type).
 *  bufList        out  not null; set to the first element of the range, laid out as the type's
 *                 elements (above). The storage belongs to the library and stays valid until the
 *                 next BvGetListElements or Bv_GetListElements call; the caller never frees it.
 *  count          in/out  null: no element is wanted (the attribute, type and offset are still
 *                 checked, *bufList is set and the current position stays). Otherwise the number
 *                 of elements wanted; after the call the number delivered (fewer when the list
 *                 ends sooner).
 *  offset         in   the position of the first element: 0 (BV_BEGIN_OFFSET) to the list's
 *                 length, BV_END_OFFSET (the length: nothing left to read) or BV_CURRENT_OFFSET
 *                 (the position after the elements last read or written in this attribute of
 *                 this object through this connection; 0 before any).
 * Afterwards the current position is the one after the last element delivered.
 * Statuses: BRENVIK_SUCCESS, BRENVIK_INVALLISTOFFSET (an offset outside the list),
 * BRENVIK_INCOMPTYPE (an attribute that is no list), and the common ones.
 */
BV_API BvStatus BvGetListElements(uint32_t object, const char *attribute, int32_t type,
                                  const void **bufList, uint32_t *count, int32_t offset);
BV_API BvStatus Bv_GetListElements(uint32_t object, uint32_t attribute, int32_t type,
                                   const void **bufList, uint32_t *count, int32_t offset);

/*
 * BvSetListElements, Bv_SetListElements: writes elements into a list attribute.
 *  object, attribute  as for BvGetValue.
 *  type           in   the list type of the elements given; each is converted to the
 *                 attribute's element type.
 *  list           in   count doubles, read only for the length of the call; may be null only
 *                 when count is 0.
 *  count          in   the number of elements.
 *  offset         in   where they go, as for BvGetListElements (BV_END_OFFSET appends).
 *  flag           in   0: the elements replace those from offset on, the list growing when they
 *                 run past its end; not 0: they are inserted before the element at offset.
 * Afterwards the current position is the one after the last element written.
 * Statuses: BRENVIK_SUCCESS, BRENVIK_INVALLISTOFFSET, BRENVIK_INCOMPTYPE (an attribute that is no
 * list, or a type whose elements are not numbers), and the common ones.
 */
BV_API BvStatus BvSetListElements(uint32_t object, const char *attribute, int32_t type,
                                  const double *list, uint32_t count, int32_t offset,
                                  int32_t flag);
BV_API BvStatus Bv_SetListElements(uint32_t object, uint32_t attribute, int32_t type,
                                   const double *list, uint32_t count, int32_t offset,
                                   int32_t flag);
/* @@ end: values and lists @@ */

/* @@ section: objects, successors and schema @@ */
/*
 * Objects and schema objects share one identifier space (convention 5): an ObjectId names a data
 * object, a class, an attribute, a relationship or an index. Every operation of this section acts
 * on the current connection's database: reading needs a transaction or version access
 * (BRENVIK_NOTRANORVERSION otherwise), changing needs a read-write transaction (BRENVIK_NOTRANS
 * without one, BRENVIK_VERSIONMODE under version access, BRENVIK_OPDENIED in a read-only
 * transaction). Each also returns BRENVIK_NOCURRENTCONNECTION when no connection is current,
 * BRENVIK_NULLPOINTER for a null name or a null out-parameter that the block does not allow, and
 * BRENVIK_MEMORYFAULT or BRENVIK_INTERNALERROR when the library itself fails. Pointers are
 * checked first, then the connection and its state, then the arguments' meaning.
 *
 * A schema-wide attribute or relationship name is "name" (defined by exactly one class,
 * BRENVIK_AMBIGUOUS_IDENTIFIER otherwise) or "Class.name".
 *
 * A property that a class (or an object's class) lacks, own or inherited, is told apart from one
 * that does not exist: BRENVIK_NOSUCHATT / BRENVIK_NOSUCHREL when no class has an attribute /
 * relationship of that name or the identifier names none, BRENVIK_NOSUCHCLASSATT /
 * BRENVIK_NOSUCHCLASSREL when it is only another class's.
 *
 * Identifier lists (successors, predecessors, a class's properties) follow one count protocol:
 *   count  in-out: going in, the room of list in identifiers; coming back, the true number.
 *   list   out: null asks for the number alone (count's value going in is then ignored and the
 *          call succeeds); otherwise at most count identifiers are written, in the list's order.
 * When the list has room for fewer identifiers than there are, the first count of them are
 * written, count receives the true number and the call returns BRENVIK_ARRAYTOOSMALL. On any
 * other failure count and list are left unchanged.
 */

/* Positions of a new successor (WhereCode). */
#define BV_FIRST 1  /* before every other successor */
#define BV_AFTER 2  /* right after the reference successor */
#define BV_APPEND 3 /* after every other successor */

/* Creates an object of a class; every attribute reads its default until set.
 *   object     out: the new object's identifier (never 0, below 2^31).
 *   className / classId  in: the class.
 * Returns BRENVIK_SUCCESS, BRENVIK_NOSUCHCLASS, BRENVIK_EXCEEDSLIMIT (identifiers used up). */
BV_API BvStatus BvCreateObject(uint32_t *object, const char *className);
BV_API BvStatus Bv_CreateObject(uint32_t *object, uint32_t classId);

/* Creates number objects of a class, with consecutive identifiers.
 *   number     in: how many, 1 to 1000000 (BRENVIK_INVALNB otherwise).
 *   object     out: the identifier of the first; the others follow it one by one.
 * Returns as BvCreateObject, and BRENVIK_INVALNB. */
BV_API BvStatus BvCreateNumObjects(uint32_t number, uint32_t *object, const char *className);
BV_API BvStatus Bv_CreateNumObjects(uint32_t number, uint32_t *object, uint32_t classId);

/* Removes a data object. It leaves every successor list and selection it is in; its own links go
 * with it. Returns BRENVIK_SUCCESS, BRENVIK_OBJECTNOTFOUND, BRENVIK_METASCHEMAOBJECT (a schema
 * object). */
BV_API BvStatus BvRemoveObject(uint32_t object);

/* The class of a data object.
 *   classId    out: the class's identifier.
 * Returns BRENVIK_SUCCESS, BRENVIK_OBJECTNOTFOUND, BRENVIK_METASCHEMAOBJECT. */
BV_API BvStatus BvGetObjectClass(uint32_t *classId, uint32_t object);

/* Whether a data object is an instance of a class or of one of its subclasses.
 *   isInstance out: 1 when it is, 0 when not.
 * Returns BRENVIK_SUCCESS, BRENVIK_OBJECTNOTFOUND, BRENVIK_METASCHEMAOBJECT,
 * BRENVIK_NOSUCHCLASS. */
BV_API BvStatus BvIsInstanceOf(uint32_t *isInstance, uint32_t object, const char *className);
BV_API BvStatus Bv_IsInstanceOf(uint32_t *isInstance, uint32_t object, uint32_t classId);

/* Writes a description of a data object to an open stream: a line with its class and
 * identifier, a line per attribute with its value, a line per relationship with its successors.
 * The stream stays the caller's; it is written, not closed.
 * Returns BRENVIK_SUCCESS, BRENVIK_NULLPOINTER (no stream), BRENVIK_OBJECTNOTFOUND,
 * BRENVIK_METASCHEMAOBJECT, BRENVIK_SYSTEMERROR (the stream refused the text). */
BV_API BvStatus BvPrint(uint32_t object, FILE *stream);

/* Adds successor to object's successors over a relationship.
 *   relationshipName / relationshipId  in: a relationship of object's class, own or inherited.
 *   where      in: BV_FIRST, BV_AFTER or BV_APPEND; any other value gives BRENVIK_INVALWHERE.
 *   reference  in: for BV_AFTER the successor after which it goes (BRENVIK_NOSUCHSUCC when it is
 *              none); ignored otherwise.
 * With an inverse relationship, object is appended to successor's successors over it.
 * Returns BRENVIK_SUCCESS, BRENVIK_OBJECTNOTFOUND, BRENVIK_METASCHEMAOBJECT, BRENVIK_NOSUCHREL
 * (no such relationship at all), BRENVIK_NOSUCHCLASSREL (another class's relationship, which
 * object's class lacks), BRENVIK_ALREADYSUCC,
 * BRENVIK_INVALDESTINATION (successor is no instance of the destination class),
 * BRENVIK_INVALSUCCSNB (a cardinality of one would be exceeded), BRENVIK_INVALWHERE,
 * BRENVIK_NOSUCHSUCC. */
BV_API BvStatus BvAddSuccessor(uint32_t object, const char *relationshipName, uint32_t successor,
                               int32_t where, uint32_t reference);
BV_API BvStatus Bv_AddSuccessor(uint32_t object, uint32_t relationshipId, uint32_t successor,
                                int32_t where, uint32_t reference);

/* The successors of object over a relationship of its class, named as for BvAddSuccessor, in
 * their order (count protocol above).
 * Returns BRENVIK_SUCCESS, BRENVIK_ARRAYTOOSMALL, BRENVIK_OBJECTNOTFOUND,
 * BRENVIK_METASCHEMAOBJECT, BRENVIK_NOSUCHREL, BRENVIK_NOSUCHCLASSREL. */
BV_API BvStatus BvGetSuccessors(uint32_t *count, uint32_t *list, uint32_t object,
                                const char *relationshipName);
BV_API BvStatus Bv_GetSuccessors(uint32_t *count, uint32_t *list, uint32_t object,
                                 uint32_t relationshipId);

/* The objects that have object as a successor over a relationship, in identifier order (count
 * protocol above). A name is looked up among the relationships that lead to object's class (whose
 * destination is it or a superclass), else as a schema-wide name.
 * Returns BRENVIK_SUCCESS, BRENVIK_ARRAYTOOSMALL, BRENVIK_OBJECTNOTFOUND,
 * BRENVIK_METASCHEMAOBJECT, BRENVIK_NOSUCHREL. */
BV_API BvStatus BvGetPredecessors(uint32_t *count, uint32_t *list, uint32_t object,
                                  const char *relationshipName);
BV_API BvStatus Bv_GetPredecessors(uint32_t *count, uint32_t *list, uint32_t object,
                                   uint32_t relationshipId);

/* Schema lookups by name.
 *   id         out: the attribute's, relationship's or index's identifier.
 * Returns BRENVIK_SUCCESS, BRENVIK_NOSUCHATT / BRENVIK_NOSUCHREL / BRENVIK_NOSUCHINDEX,
 * BRENVIK_AMBIGUOUS_IDENTIFIER; for "Class.name" also BRENVIK_NOSUCHCLASS and
 * BRENVIK_NOSUCHCLASSATT / BRENVIK_NOSUCHCLASSREL (above). */
BV_API BvStatus BvGetAttribute(uint32_t *id, const char *name);
BV_API BvStatus BvGetRelationship(uint32_t *id, const char *name);
BV_API BvStatus BvGetIndex(uint32_t *id, const char *name);

/* The attribute of a class (own or inherited) by its name.
 *   attribute  out: its identifier.
 * Returns BRENVIK_SUCCESS, BRENVIK_NOSUCHCLASS, BRENVIK_NOSUCHATT (no class has an attribute of
 * that name), BRENVIK_NOSUCHCLASSATT (only other classes have one). */
BV_API BvStatus BvGetClassAttribute(uint32_t *attribute, const char *className,
                                    const char *attributeName);
BV_API BvStatus Bv_GetClassAttribute(uint32_t *attribute, uint32_t classId,
                                     const char *attributeName);

/* The properties of a class (count protocol above): every attribute or relationship, inherited
 * ones first, each class's in definition order; the inverse relationships are the relationships
 * of any class whose destination is the class or one of its superclasses, in identifier order.
 * Returns BRENVIK_SUCCESS, BRENVIK_ARRAYTOOSMALL, BRENVIK_NOSUCHCLASS. */
BV_API BvStatus BvGetAllAttributes(uint32_t *count, uint32_t *list, const char *className);
BV_API BvStatus Bv_GetAllAttributes(uint32_t *count, uint32_t *list, uint32_t classId);
BV_API BvStatus BvGetAllRelationships(uint32_t *count, uint32_t *list, const char *className);
BV_API BvStatus Bv_GetAllRelationships(uint32_t *count, uint32_t *list, uint32_t classId);
BV_API BvStatus BvGetAllInverseRelationships(uint32_t *count, uint32_t *list,
                                             const char *className);
BV_API BvStatus Bv_GetAllInverseRelationships(uint32_t *count, uint32_t *list, uint32_t classId);

/* What an index holds. Each out-parameter may be null, and only the non-null ones are written;
 * the values going in are not used.
 *   nbOfEntries  out: the number of entries (the instances of its classes and their subclasses).
 *   indexInfo    out: reserved = the index's identifier, nbOfCriteria (1 to 4) and that many
 *                criteria (attributeKey, type, size in bytes or 0 for the whole value, order 0
 *                ascending or 1 descending); the criteria past nbOfCriteria are zero.
 *   nbOfClasses  out: the number of classes the index covers (1 to 4).
 *   classes      out: room for BV_MAX_INDEX_CLASSES identifiers; the classes are written in
 *                order and the rest of the room is zeroed.
 * Returns BRENVIK_SUCCESS, BRENVIK_NOSUCHINDEX. */
BV_API BvStatus BvGetIndexInfo(const char *indexName, uint32_t *nbOfEntries,
                               BvIndexInfo *indexInfo, uint32_t *nbOfClasses, uint32_t *classes);
BV_API BvStatus Bv_GetIndexInfo(uint32_t indexId, uint32_t *nbOfEntries, BvIndexInfo *indexInfo,
                                uint32_t *nbOfClasses, uint32_t *classes);
/* @@ end: objects, successors and schema @@ */

/* @@ section: streams and selections @@ */
/*
 * Streams iterate over objects or properties; selections are named, ordered sets of objects of
 * one class. Both live in the current connection: a stream or selection belongs to the
 * connection that was current when it was made, and is closed or freed when that connection
 * disconnects or is freed. Handles count from 1 and are never reused (convention 5); a handle that
 * names no open stream (no live selection) of the current connection gives BRENVIK_INVALSTREAM
 * (BRENVIK_INVALSELECTION). Every operation below also returns BRENVIK_NOCURRENTCONNECTION when
 * no connection is current, BRENVIK_NULLPOINTER for a null out-parameter or a null name that its
 * block does not allow, and BRENVIK_MEMORYFAULT or BRENVIK_INTERNALERROR; those that read the
 * database return BRENVIK_INVALCONNECTIONSTATE when the current connection is not connected.
 *
 * Streams. A stream is a snapshot: the identifiers it yields are taken when it opens, so later
 * changes and the end of the transaction never disturb it, and stepping needs no transaction.
 * Opening reads the database, so it needs a transaction or version access
 * (BRENVIK_NOTRANORVERSION), except the selection streams. Object streams (entry points,
 * instances, successors, predecessors, selections) are stepped with BvNextObject; property
 * streams (attributes, relationships, inverse relationships) with BvNextProperty; the other step
 * gives BRENVIK_INVALSTREAM. After the last item every step gives BRENVIK_ENDOFSTREAM, again and
 * again, until the stream is closed. A failed open or step leaves its out-parameters unchanged.
 *
 * The subclass number of the instance and entry-point streams: 0 takes the instances of the class
 * itself, any other value those of its subclasses (at any depth) too; the objects come in
 * identifier order.
 *
 * Selections. One table serves the plain (Bv, Bv_) and the SQL (BvSQL, BvSQL_) operations: a
 * selection made by one is found, filled, counted, streamed and freed by the other; SQL
 * execution (BvSQLExec) makes selections in it too. A selection has a name, unique among the
 * connection's selections (1 to 255 bytes). An empty name at creation gets the generated name
 * "selection_<number>", with the selection's own number; a number whose generated name one of
 * the connection's selections already bears (a name the caller chose) is skipped and never
 * used, so that a generated name never collides and never makes a creation fail. A selection
 * also has a class, and members in the order they were added, each an instance of the class (or
 * of a subclass) and present once. Removing an object from the database (BvRemoveObject) takes
 * it out of every selection; aborting the transaction puts it back.
 *
 * Numbering (convention 2): BvSQLFreeSelection, BvSQLGetSelection, BvSQLSetSelectionName,
 * BvSQLMGetSelectionName, BvSQLGetSelectionNumberObjects, BvSQLOpenSelectionStream and their
 * BvSQL_ forms return numbering 2; BvSQLCreateSelection, BvSQLAddObjectToSelection and their
 * BvSQL_ forms, and every Bv and Bv_ operation here, return numbering 1.
 */

/* BvOpenEntryPointStream / Bv_OpenEntryPointStream: the instances of a class whose entry-point
 * attribute (a text attribute marked as one) equals a key exactly.
 *   stream        out  the new stream's handle (an object stream)
 *   entryPoint    in   the key text
 *   className / classId          in  the class
 *   attributeName / attributeId  in  the entry-point attribute of the class (own or inherited);
 *                      null / 0: any entry-point attribute of the class
 *   number        in   the subclass number (above)
 * Statuses: BRENVIK_SUCCESS; BRENVIK_NOTRANORVERSION; BRENVIK_NOSUCHCLASS;
 * BRENVIK_NOSUCHCLASSATT (a name the class lacks that another class has); BRENVIK_NOSUCHATT (a
 * name that no class has, or no entry-point attribute of the class). */
BV_API BvStatus BvOpenEntryPointStream(int32_t *stream, const char *entryPoint,
                                       const char *className, const char *attributeName,
                                       uint32_t number);
BV_API BvStatus Bv_OpenEntryPointStream(int32_t *stream, const char *entryPoint, int32_t classId,
                                        int32_t attributeId, uint32_t number);

/* BvOpenInstancesStream / Bv_OpenInstancesStream: the instances of a class.
 *   stream    out  the new stream's handle (an object stream)
 *   className / classId  in  the class
 *   number    in   the subclass number (above)
 * Statuses: BRENVIK_SUCCESS; BRENVIK_NOTRANORVERSION; BRENVIK_NOSUCHCLASS. */
BV_API BvStatus BvOpenInstancesStream(int32_t *stream, const char *className, uint32_t number);
BV_API BvStatus Bv_OpenInstancesStream(int32_t *stream, int32_t classId, uint32_t number);

/* BvOpenSuccessorsStream / Bv_OpenSuccessorsStream: an object's successors over a relationship,
 * in their order.
 *   stream    out  the new stream's handle (an object stream)
 *   object    in   a data object
 *   relationshipName / relationshipId  in  a relationship of the object's class (own or
 *                  inherited)
 * Statuses: BRENVIK_SUCCESS; BRENVIK_NOTRANORVERSION; BRENVIK_OBJECTNOTFOUND;
 * BRENVIK_METASCHEMAOBJECT; BRENVIK_NOSUCHREL; BRENVIK_NOSUCHCLASSREL. */
BV_API BvStatus BvOpenSuccessorsStream(int32_t *stream, uint32_t object,
                                       const char *relationshipName);
BV_API BvStatus Bv_OpenSuccessorsStream(int32_t *stream, uint32_t object,
                                        uint32_t relationshipId);

/* BvOpenPredecessorsStream / Bv_OpenPredecessorsStream: the objects that have an object as a
 * successor over a relationship, in identifier order.
 *   stream    out  the new stream's handle (an object stream)
 *   object    in   a data object
 *   relationshipName / relationshipId  in  a relationship; a name is looked up as for
 *                  BvGetPredecessors (among those that lead to the object's class, else
 *                  schema-wide: "name" or "Class.name")
 * Statuses: BRENVIK_SUCCESS; BRENVIK_NOTRANORVERSION; BRENVIK_OBJECTNOTFOUND;
 * BRENVIK_METASCHEMAOBJECT; BRENVIK_NOSUCHREL; BRENVIK_AMBIGUOUS_IDENTIFIER. */
BV_API BvStatus BvOpenPredecessorsStream(int32_t *stream, uint32_t object,
                                         const char *relationshipName);
BV_API BvStatus Bv_OpenPredecessorsStream(int32_t *stream, uint32_t object,
                                          uint32_t relationshipId);

/* BvOpenAttributesStream, BvOpenRelationshipsStream, BvOpenInverseRelationshipsStream: property
 * streams over a class.
 *   stream    out  the new stream's handle (a property stream)
 *   classId   in   the class
 * Attributes and relationships: every one of the class, inherited ones first, each class's in
 * definition order; the flag is 1 for a property the class defines itself, 0 for an inherited
 * one. Inverse relationships: the relationships of any class whose destination is the class or
 * one of its superclasses, in identifier order; the flag is 1 when the destination is the class
 * itself, 0 when it is a superclass.
 * Statuses: BRENVIK_SUCCESS; BRENVIK_NOTRANORVERSION; BRENVIK_NOSUCHCLASS. */
BV_API BvStatus BvOpenAttributesStream(int32_t *stream, int32_t classId);
BV_API BvStatus BvOpenRelationshipsStream(int32_t *stream, int32_t classId);
BV_API BvStatus BvOpenInverseRelationshipsStream(int32_t *stream, int32_t classId);

/* BvOpenSelectionStream / Bv_OpenSelectionStream, and BvSQLOpenSelectionStream /
 * BvSQL_OpenSelectionStream (numbering 2): the members of a selection, in order. Needs no
 * transaction.
 *   stream    out  the new stream's handle (an object stream)
 *   selectionName / selection  in  the selection
 * Statuses: BRENVIK_SUCCESS; BRENVIK_NOSUCHSELECTION (no selection of that name);
 * BRENVIK_INVALSELECTION (a number that names none). */
BV_API BvStatus BvOpenSelectionStream(int32_t *stream, const char *selectionName);
BV_API BvStatus Bv_OpenSelectionStream(int32_t *stream, int32_t selection);
BV_API BvStatus BvSQLOpenSelectionStream(int32_t *stream, const char *selectionName);
BV_API BvStatus BvSQL_OpenSelectionStream(int32_t *stream, int32_t selection);

/* BvNextObject: steps an object stream.
 *   stream    in   an open object stream
 *   object    out  the next object's identifier
 * Statuses: BRENVIK_SUCCESS; BRENVIK_ENDOFSTREAM (no object left; object unchanged);
 * BRENVIK_INVALSTREAM (no open stream, or a property stream). */
BV_API BvStatus BvNextObject(int32_t stream, uint32_t *object);

/* BvNextProperty: steps a property stream.
 *   stream    in   an open property stream
 *   property  out  the next property's identifier
 *   flag      out  the property's flag (see the property streams above)
 * Statuses: BRENVIK_SUCCESS; BRENVIK_ENDOFSTREAM (no property left; both unchanged);
 * BRENVIK_INVALSTREAM (no open stream, or an object stream). */
BV_API BvStatus BvNextProperty(int32_t stream, uint32_t *property, uint32_t *flag);

/* BvCloseStream: closes a stream; its handle then names nothing.
 * Statuses: BRENVIK_SUCCESS; BRENVIK_INVALSTREAM. */
BV_API BvStatus BvCloseStream(int32_t stream);

/* BvCreateSelection / Bv_CreateSelection, BvSQLCreateSelection / BvSQL_CreateSelection: a new
 * empty selection on a class. Needs a transaction or version access (the class is read).
 *   selection  out  the new selection's number
 *   name       in   its name (see Selections above)
 *   className / classId  in  the class of its members
 * Statuses: BRENVIK_SUCCESS; BRENVIK_NOTRANORVERSION; BRENVIK_NOSUCHCLASS;
 * BRENVIK_SELECTIONEXISTS (the name is taken); BRENVIK_INVALNAMESIZE (over 255 bytes). */
BV_API BvStatus BvCreateSelection(int32_t *selection, const char *name, const char *className);
BV_API BvStatus Bv_CreateSelection(int32_t *selection, const char *name, int32_t classId);
BV_API BvStatus BvSQLCreateSelection(int32_t *selection, const char *name,
                                     const char *className);
BV_API BvStatus BvSQL_CreateSelection(int32_t *selection, const char *name, int32_t classId);

/* BvFreeSelection / Bv_FreeSelection, BvSQLFreeSelection / BvSQL_FreeSelection (numbering 2):
 * frees a selection; its number and name then name nothing. Streams opened on it keep their
 * snapshot.
 *   name / selection  in  the selection
 * Statuses: BRENVIK_SUCCESS; BRENVIK_NOSUCHSELECTION; BRENVIK_INVALSELECTION. */
BV_API BvStatus BvFreeSelection(const char *name);
BV_API BvStatus Bv_FreeSelection(int32_t selection);
BV_API BvStatus BvSQLFreeSelection(const char *name);
BV_API BvStatus BvSQL_FreeSelection(int32_t selection);

/* BvGetSelection, BvSQLGetSelection (numbering 2): the number of a selection by its name.
 *   selection  out  its number
 *   name       in   its name; null: the selection the connection made last among those alive
 * Statuses: BRENVIK_SUCCESS; BRENVIK_NOSUCHSELECTION. */
BV_API BvStatus BvGetSelection(int32_t *selection, const char *name);
BV_API BvStatus BvSQLGetSelection(int32_t *selection, const char *name);

/* BvAddObjectToSelection / Bv_AddObjectToSelection, BvSQLAddObjectToSelection /
 * BvSQL_AddObjectToSelection: appends an object to a selection; an object that is a member
 * already stays where it is. Needs a transaction or version access.
 *   name / selection  in  the selection
 *   object     in   the object's identifier, as a signed number (identifiers are below 2^31; a
 *                   negative number names no object)
 * Statuses: BRENVIK_SUCCESS; BRENVIK_NOTRANORVERSION; BRENVIK_NOSUCHSELECTION;
 * BRENVIK_INVALSELECTION; BRENVIK_OBJECTNOTFOUND; BRENVIK_TYPEMISMATCH (not an instance of the
 * selection's class). */
BV_API BvStatus BvAddObjectToSelection(const char *name, int32_t object);
BV_API BvStatus Bv_AddObjectToSelection(int32_t selection, int32_t object);
BV_API BvStatus BvSQLAddObjectToSelection(const char *name, int32_t object);
BV_API BvStatus BvSQL_AddObjectToSelection(int32_t selection, int32_t object);

/* BvGetSelectionNumberObjects / Bv_GetSelectionNumberObjects, BvSQLGetSelectionNumberObjects /
 * BvSQL_GetSelectionNumberObjects (numbering 2): the number of members of a selection.
 *   count      out  the number of members
 *   name / selection  in  the selection
 * Statuses: BRENVIK_SUCCESS; BRENVIK_NOSUCHSELECTION; BRENVIK_INVALSELECTION. */
BV_API BvStatus BvGetSelectionNumberObjects(uint32_t *count, const char *name);
BV_API BvStatus Bv_GetSelectionNumberObjects(uint32_t *count, int32_t selection);
BV_API BvStatus BvSQLGetSelectionNumberObjects(uint32_t *count, const char *name);
BV_API BvStatus BvSQL_GetSelectionNumberObjects(uint32_t *count, int32_t selection);

/* BvSetSelectionName / Bv_SetSelectionName, BvSQLSetSelectionName / BvSQL_SetSelectionName
 * (numbering 2): renames a selection. Its own name again is no change and succeeds.
 *   name / selection  in  the selection
 *   newName    in   its new name (1 to 255 bytes, unique among the connection's selections)
 * Statuses: BRENVIK_SUCCESS; BRENVIK_NOSUCHSELECTION; BRENVIK_INVALSELECTION;
 * BRENVIK_SELECTIONEXISTS; BRENVIK_INVALNAMESIZE (empty or too long). */
BV_API BvStatus BvSetSelectionName(const char *name, const char *newName);
BV_API BvStatus Bv_SetSelectionName(int32_t selection, const char *newName);
BV_API BvStatus BvSQLSetSelectionName(const char *name, const char *newName);
BV_API BvStatus BvSQL_SetSelectionName(int32_t selection, const char *newName);

/* BvMGetSelectionName, BvSQLMGetSelectionName (numbering 2): hands out a selection's name.
 *   selection  in   the selection's number
 *   name       out  a new NUL-terminated copy of its name, the caller's until it releases it
 *                   with BvMFree; left unchanged on failure (so a null set by the caller stays
 *                   null)
 * Statuses: BRENVIK_SUCCESS; BRENVIK_INVALSELECTION. */
BV_API BvStatus BvMGetSelectionName(int32_t selection, char **name);
BV_API BvStatus BvSQLMGetSelectionName(int32_t selection, char **name);
/* @@ end: streams and selections @@ */

/* @@ section: SQL statements and rows @@ */
/*
 * SQL text holds one statement: CREATE CLASS, CREATE INDEX, INSERT, UPDATE, DELETE or SELECT
 * (an optional ';' may end it). Its grammar is the one in the library's SQL parser: keywords are
 * case-insensitive, type words are the type names without BV_ (STRING, INTEGER, DOUBLE_LIST,
 * TIMESTAMP, BYTES, ...), OID names the object identifier wherever a column may stand, and
 * literals are numbers, 'texts' ('' for a quote), TIMESTAMP '02-Feb-1999 08:33:21.123456',
 * lists LIST(1, 2) or {1, 2}, TRUE, FALSE and NULL. CREATE CLASS name [UNDER superclass]
 * (member, ...) makes a class, a subclass with UNDER (it inherits every property); a member is an
 * attribute, name TYPE [ENTRY POINT] [DEFAULT literal], or a relationship, name RELATIONSHIP TO
 * class [CARDINALITY ONE | MANY] [INVERSE other] (MANY unless ONE is given), whose inverse is the
 * destination's relationship other, made there (MANY, back to this class) when it has none of
 * that name. Conditions compare values (columns, literals, and + - * / over numbers) with
 * = <> != < <= > >=, LIKE and IS [NOT] NULL, joined by AND, OR and NOT.
 *
 * In a LIKE pattern '%' matches any run of characters and '_' any one character, whatever the
 * text holds there; there is no escape character. Texts and patterns are read as UTF-8: a
 * character is a well-formed UTF-8 sequence of one to four bytes, and a byte that starts none is
 * one character of its own. Any other character of a pattern matches a character of the same
 * bytes (so case counts).
 *
 * Numbers compare as the numbers they are, whatever their types: an integer with a real exactly,
 * never through a double (9007199254740993 > 9007199254740992.0 holds); a real literal stands for
 * the double nearest it. A NaN (a real that is no number) is not ordered: a comparison with it by
 * = < <= > >= holds for nothing, and by <> (!=) it holds, as in IEEE 754, so d <> 5 and
 * NOT (d = 5) agree for every d. ORDER BY sorts in one total order: numbers in order with every
 * NaN before them (DESC is the reverse: NaN last), texts byte by byte, timestamps in time, lists
 * element by element (a shorter list first where one begins the other); ties keep identifier
 * order.
 *
 * A SELECT reads from a class and its subclasses; its rows (and the objects of its selection)
 * come in identifier order unless ORDER BY says otherwise. An index whose first criterion holds
 * numbers, texts or timestamps keeps entries: a WHERE whose conditions joined by AND (at its top)
 * compare that attribute with a literal by = < <= > >= reads the index's entries of that range
 * instead of every instance, with the same result.
 *
 * A WHERE is tested object by object in identifier order. Arithmetic is done in 64-bit integers
 * when both operands are integers, else in doubles; a division by zero or an integer overflow
 * ends the statement with BRENVIK_DIVISION_BY_ZERO or BRENVIK_INVALID_NUM_VALUE at its operator,
 * and the statement changes nothing. Each chain of terms joined by AND, however parenthesized,
 * tests its terms without arithmetic first and then those with arithmetic, each in written order,
 * and a term only while every term tested before it holds; OR tests its right term only when its
 * left one does not hold. A term without arithmetic cannot fail, and an index leaves out only
 * objects that a comparison of its attribute with a literal in the top chain rejects: so whether
 * an index serves a WHERE changes neither the objects it finds nor the error it meets.
 *
 * There are no NULL values: every attribute of every object holds a value (its default until one
 * is set). NULL as a value, in INSERT ... VALUES, UPDATE ... SET, a list element or a DEFAULT, is
 * refused with BRENVIK_TYPEMISMATCH at the NULL, and the statement changes nothing. NULL as the
 * value of a relationship in INSERT gives the new object no successor. In a condition a
 * comparison with NULL (or with arithmetic over it) holds for nothing, and a column IS NULL for
 * no object and IS NOT NULL for every one; only NULL itself and arithmetic over it are NULL.
 *
 * Every statement runs in the transaction of its connection: reading needs a transaction or
 * version access, anything else a read-write transaction (schema definitions included). A
 * statement that fails, whether it fails to parse or to run, changes nothing.
 *
 * An SQL error has its own status (BRENVIK_SYNTAX_ERROR, BRENVIK_INVALID_CLASS,
 * BRENVIK_INVALID_PROPERTY, BRENVIK_INVALID_NUM_VALUE, BRENVIK_INVALID_TIMESTAMP,
 * BRENVIK_TYPEMISMATCH, BRENVIK_STMT_TOO_COMPLEX, ...) and a location: the line and the position
 * within the line of the token at fault, both counted from 1 (on line 1 the position counts
 * characters from the start of the text). BvError's text then reads
 * "<message> at line <line>, position <position>".
 *
 * A statement handle names a statement allocated on the connection that was current at the
 * time; it runs against that connection and is freed when that connection is disconnected or
 * freed: the old handle then names nothing (BRENVIK_INVALID_REQUEST: no row is read and no text
 * runs), also once the connection is connected again, to any database. Handles start at 1 and
 * are never reused while the library is loaded (convention 5).
 *
 * Columns of a result are numbered from 1. Column types are the attributes' type codes; the OID
 * column has type BV_OID.
 */

/* resultType values of BvSQLExecResult. */
#define BV_SQL_SELECT_RESULT 1       /* a SELECT: selection and numberObjects hold its objects */
#define BV_SQL_INSERT_RESULT 2       /* numberObjects: objects inserted */
#define BV_SQL_UPDATE_RESULT 3       /* numberObjects: objects updated */
#define BV_SQL_DELETE_RESULT 4       /* numberObjects: objects removed */
#define BV_SQL_CLASS_RESULT 5        /* CREATE CLASS done */
#define BV_SQL_INDEX_RESULT 6        /* CREATE INDEX done */
/* BV_SQL_ERROR_RESULT 19 (above): an SQL error with a location */
#define BV_SQL_FAILURE_RESULT 20     /* a failure without a location (no connection, ...) */

/* Allocates a statement on the current connection.
 *   statement  out: the new handle; unchanged on failure.
 * Returns BRENVIK_SUCCESS, BRENVIK_NULLPOINTER, BRENVIK_NOCURRENTCONNECTION. */
BV_API BvStatus BvSQLAllocStmt(int32_t *statement);

/* Frees a statement with its result and every row and list storage it handed out.
 * Returns BRENVIK_SUCCESS, BRENVIK_INVALID_REQUEST for a handle that names no statement. */
BV_API BvStatus BvSQLFreeStmt(int32_t statement);

/* Runs one statement of SQL text on a statement handle. The previous result and its storage
 * are released first. A SELECT leaves its result before its first row (see BvSQLNextRow); any
 * other statement leaves an empty result.
 *   statement  in: a handle from BvSQLAllocStmt.
 *   query      in: NUL-terminated SQL text.
 * Returns BRENVIK_SUCCESS, BRENVIK_NULLPOINTER, BRENVIK_INVALID_REQUEST (no such statement),
 * BRENVIK_INVALCONNECTION (its connection is gone), BRENVIK_NOTRANORVERSION, BRENVIK_NOTRANS,
 * BRENVIK_VERSIONMODE, or an SQL error status (see above; its location by BvSQLGetError). */
BV_API BvStatus BvSQLExecDirect(int32_t statement, const char *query);

/* Steps a statement to its next result row. After execution the result stands before its first
 * row; after the last row (and for a statement without rows) every step gives
 * BRENVIK_ENDOFSTREAM. The row and list storage of the previous row is released.
 * Returns (numbering 2) BRENVIK2_SUCCESS, BRENVIK_ENDOFSTREAM, BRENVIK2_INVALID_REQUEST (no such
 * statement), BRENVIK2_INVALSTATUS (one never executed). */
BV_API BvStatus BvSQLNextRow(int32_t statement);

/* Runs one statement of SQL text on the current connection and fills the record. A SELECT makes
 * a new selection of the matching objects on its class, in result order, with a generated name
 * ("selection_<number>", see Selections) and owned by the connection until freed
 * (BvSQLFreeSelection).
 * The record is filled on every call, failures included: resultType (see above), selection
 * (0 when none), numberObjects, message (NUL-terminated within its 512 bytes), and for resultType
 * BV_SQL_ERROR_RESULT errorLine and errorPosition (from 1); errorCode is the failure's status
 * code (numbering 2), 0 on success.
 *   query   in: NUL-terminated SQL text.
 *   result  out: the record; with a null record nothing runs.
 * Returns (numbering 2) BRENVIK2_SUCCESS, BRENVIK2_NULLPOINTER, BRENVIK2_NOCURRENTCONNECTION,
 * BRENVIK2_NOTRANORVERSION, BRENVIK2_NOTRANS, or an SQL error status. */
BV_API BvStatus BvSQLExec(const char *query, BvSQLExecResult *result);

/* Describes a column of a statement's result (available from its execution on, on any row).
 *   statement  in: an executed statement.
 *   column     in: the column number, from 1.
 *   type       out: the column's type code; null when not wanted.
 *   name       out: the column's name, NUL-terminated; null when not wanted. Never written past
 *              *length bytes.
 *   length     in: the size of name in bytes; out: the name's length without its NUL. Null only
 *              when name is null too.
 * A name that does not fit (length + 1 > size) leaves name untouched, sets *length and returns
 * BRENVIK_NOTENOUGHSPACE.
 * Returns BRENVIK_SUCCESS, BRENVIK_NULLPOINTER (name without length), BRENVIK_INVALID_REQUEST,
 * BRENVIK_INVALSTATUS (never executed),
 * BRENVIK_INVALFIELD (no such column), BRENVIK_NOTENOUGHSPACE. */
BV_API BvStatus BvSQLGetColumnInfo(int32_t statement, uint32_t column, int32_t *type, char *name,
                                   uint32_t *length);

/* Reads a column's value in the current row, converted to the wanted type.
 *   type   in: the wanted type code, 0 (or a null type) for the column's own type; out: the type
 *          of the value written (BV_NULL for a null value).
 *   value  out: the place for the value; null when not wanted. Values are written in the value
 *          layouts of the section "values and lists" (BV_DOUBLE a double, BV_INTEGER an int32,
 *          BV_TIMESTAMP a BvTimestamp, a text with its NUL, a list its elements end to end).
 *   size   in: the size of the place in bytes; null means the place is as large as the fixed
 *          size of the type (texts and lists then need a size); out: the value's size in bytes
 *          (a text's length plus its NUL).
 * A value that needs more room than the place has is not written: *size is set to the size
 * needed and the status is BRENVIK_NOTENOUGHSPACE. Numbers convert among the numeric types
 * (an integer column read as BV_DOUBLE), texts among the text types, BV_DATE and BV_TIMESTAMP
 * into each other (a date reads at 00:00:00, a timestamp as its date; a value never set, every
 * field 0, reads every field 0 as either); any value can be read as text (BV_STRING). Another
 * conversion gives BRENVIK_INCOMPTYPE.
 * Returns BRENVIK_SUCCESS, BRENVIK_INVALID_REQUEST (no such statement), BRENVIK_INVALSTATUS (no
 * current row),
 * BRENVIK_INVALFIELD, BRENVIK_INCOMPTYPE, BRENVIK_EXCEEDSLIMIT, BRENVIK_NOTENOUGHSPACE. */
BV_API BvStatus BvSQLGetRowValue(int32_t statement, uint32_t column, int32_t *type, void *value,
                                 uint32_t *size);

/* Hands out elements of a list column of the current row.
 *   type    in: the wanted list type (0 for the column's own); the byte-list types convert
 *           among themselves, numeric lists among numeric lists.
 *   list    out: the elements, in the forms of BvSQLGetRowValue. The storage belongs to the
 *           statement: valid until the next call for the same column, the next row, the next
 *           execution, or the statement's or its connection's free.
 *   count   in: the number of elements wanted (null: all from start on); out: the number given.
 *   start   in: the first element, from 0; BV_BEGIN_OFFSET, BV_END_OFFSET (no element left) or
 *           BV_CURRENT_OFFSET (just after the last element handed out for this column and row).
 * Returns BRENVIK_SUCCESS, BRENVIK_NULLPOINTER (no list place), BRENVIK_INVALID_REQUEST,
 * BRENVIK_INVALSTATUS (no current row),
 * BRENVIK_INVALFIELD, BRENVIK_INVALTYPE (not a list), BRENVIK_INCOMPTYPE,
 * BRENVIK_INVALLISTOFFSET (start beyond the end). */
BV_API BvStatus BvSQLMGetRowListElements(int32_t statement, uint32_t column, int32_t type,
                                         void **list, uint32_t *count, int32_t start);

/* The located error of a statement's last execution, for tools that show it (the SQL shell).
 *   line, position  out: from 1; 0 when the last execution had no located error.
 *   message         out: its text without the location, NUL-terminated, truncated to size.
 * Each out-value may be null. Returns BRENVIK_SUCCESS, BRENVIK_INVALID_REQUEST. */
BV_API BvStatus BvSQLGetError(int32_t statement, int32_t *line, int32_t *position, char *message,
                              uint32_t size);
/* @@ end: SQL statements and rows @@ */

#ifdef __cplusplus
}

static_assert(sizeof(BvTimestamp) == 16, "timestamp record is 16 bytes");
static_assert(offsetof(BvTimestamp, microseconds) == 12, "microseconds at offset 12");
static_assert(sizeof(BvSQLExecResult) == 536, "SQL execution record is 536 bytes");
static_assert(offsetof(BvSQLExecResult, message) == 12, "message at offset 12");
static_assert(offsetof(BvSQLExecResult, errorPosition) == 524, "errorPosition at offset 524");
static_assert(offsetof(BvSQLExecResult, errorLine) == 528, "errorLine at offset 528");
static_assert(offsetof(BvSQLExecResult, errorCode) == 532, "errorCode at offset 532");
static_assert(sizeof(BvIndexCriterion) == 16, "index criterion is 16 bytes");
static_assert(sizeof(BvIndexInfo) == 72, "index information record is 72 bytes");
static_assert(offsetof(BvIndexInfo, nbOfCriteria) == 4, "nbOfCriteria at offset 4");
static_assert(offsetof(BvIndexInfo, criteria) == 8, "criteria at offset 8");
#else
_Static_assert(sizeof(BvTimestamp) == 16, "timestamp record is 16 bytes");
_Static_assert(sizeof(BvSQLExecResult) == 536, "SQL execution record is 536 bytes");
_Static_assert(sizeof(BvIndexInfo) == 72, "index information record is 72 bytes");
#endif

#endif /* BRENVIK_H */
