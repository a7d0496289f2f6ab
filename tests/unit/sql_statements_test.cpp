// The C entries of SQL statements, rows and execution records, over a small fixture database.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "brenvik.h"
#include "selections.h"
#include "sql_fixture.h"
#include "sql_statements.h"

namespace {

// Every test starts with a database of two items and one allocated statement that has not been
// executed. The two rows differ where the tests need it: count 3 against -4, and a three-byte list
// against an empty one.
class SqlStatements : public SqlFixture {
protected:
    void SetUp() override {
        SqlFixture::SetUp();
        run("CREATE CLASS Item (name STRING, count INTEGER, weight DOUBLE, made TIMESTAMP, data BYTES)");
        run("INSERT INTO Item VALUES ('first', 3, 0.5, TIMESTAMP '02-Feb-1999 08:33:21.123456', {0, 127, 255}),"
            " ('second', -4, 1.25, TIMESTAMP '03-Mar-2000 10:00:00.000000', {})");
        ASSERT_EQ(BvSQLAllocStmt(&statement_), BRENVIK_SUCCESS);
    }

    // An ASSERT inside a helper returns only from the helper, so a failed query marks the test as
    // failed but the test body still goes on to its next line.
    void query(const char *text) { ASSERT_EQ(BvSQLExecDirect(statement_, text), BRENVIK_SUCCESS) << BvError(); }

    int32_t statement_ = 0;
};

}  // namespace

// The second handle is freed before the third is asked for. If freed numbers were taken up again,
// the third could equal the second, so the greater-than check is what proves they are not.
TEST_F(SqlStatements, HandlesAreNeverReusedAndAlwaysChecked) {
    int32_t second = 0;
    ASSERT_EQ(BvSQLAllocStmt(&second), BRENVIK_SUCCESS);
    EXPECT_GT(second, statement_);
    EXPECT_EQ(BvSQLFreeStmt(second), BRENVIK_SUCCESS);
    int32_t third = 0;
    ASSERT_EQ(BvSQLAllocStmt(&third), BRENVIK_SUCCESS);
    EXPECT_GT(third, second);
    EXPECT_EQ(BvSQLAllocStmt(nullptr), BRENVIK_NULLPOINTER);
    // The bad handles are one that was live and has been freed, then zero, a negative number and
    // the largest int32_t. BvSQLNextRow answers in numbering 2 while the other calls here answer
    // in numbering 1, so the expected constants differ by prefix.
    for (int32_t bad : {second, 0, -1, 2147483647}) {
        SCOPED_TRACE(bad);
        EXPECT_EQ(BvSQLFreeStmt(bad), BRENVIK_INVALID_REQUEST);
        EXPECT_EQ(BvSQLExecDirect(bad, "SELECT * FROM Item"), BRENVIK_INVALID_REQUEST);
        EXPECT_EQ(BvSQLNextRow(bad), BRENVIK2_INVALID_REQUEST);
        EXPECT_EQ(BvSQLGetColumnInfo(bad, 1, nullptr, nullptr, nullptr), BRENVIK_INVALID_REQUEST);
        EXPECT_EQ(BvSQLGetRowValue(bad, 1, nullptr, nullptr, nullptr), BRENVIK_INVALID_REQUEST);
        // The list place has to be real here. With a null one the call would return
        // BRENVIK_NULLPOINTER and the handle check would not be reached.
        void *list = nullptr;
        EXPECT_EQ(BvSQLMGetRowListElements(bad, 1, 0, &list, nullptr, 0), BRENVIK_INVALID_REQUEST);
    }
    EXPECT_NE(std::string(BvError()).find("no statement"), std::string::npos);
    // A missing place is refused before the handle is looked at.
    char name[8];
    // The handle in these three calls is the freed one, so either error would be possible. Getting
    // BRENVIK_NULLPOINTER fixes the order of the checks.
    EXPECT_EQ(BvSQLExecDirect(second, nullptr), BRENVIK_NULLPOINTER);
    EXPECT_EQ(BvSQLGetColumnInfo(second, 1, nullptr, name, nullptr), BRENVIK_NULLPOINTER);
    EXPECT_EQ(BvSQLMGetRowListElements(second, 1, 0, nullptr, nullptr, 0), BRENVIK_NULLPOINTER);
}

// A statement goes with its connection's disconnect as with its free: the old handle then names
// nothing, whether the connection stays away, is connected to another database or is gone.
TEST_F(SqlStatements, DisconnectingOrFreeingTheConnectionFreesItsStatements) {
    ASSERT_TRUE(bv::commitTransaction(*connection_, nullptr, nullptr).ok());
    ASSERT_TRUE(bv::createDatabaseFile("u").ok());
    enum class End { Disconnect, ConnectElsewhere, Free };
    const struct {
        const char *what;
        End end;
    } cases[] = {
        {"disconnected", End::Disconnect},
        {"connected to another database", End::ConnectElsewhere},
        {"freed", End::Free},
    };
    for (const auto &k : cases) {
        SCOPED_TRACE(k.what);
        int32_t h = 0;
        ASSERT_TRUE(bv::allocateConnection(h).ok());
        ASSERT_TRUE(bv::connectDatabase(h, "localhost", "u", nullptr, nullptr).ok());
        ASSERT_TRUE(bv::setCurrentConnection(h).ok());
        bv::Connection *c = nullptr;
        ASSERT_TRUE(bv::connection(h, c).ok());
        ASSERT_TRUE(bv::startTransaction(*c, 0).ok());
        int32_t old = 0;
        ASSERT_EQ(BvSQLAllocStmt(&old), BRENVIK_SUCCESS);
        ASSERT_EQ(BvSQLExecDirect(old, "CREATE CLASS Item (name STRING)"), BRENVIK_SUCCESS) << BvError();
        ASSERT_EQ(BvSQLExecDirect(old, "INSERT INTO Item (name) VALUES ('here')"), BRENVIK_SUCCESS) << BvError();
        ASSERT_EQ(BvSQLExecDirect(old, "SELECT name FROM Item"), BRENVIK_SUCCESS) << BvError();
        const size_t before = bv::sql::liveStatements();

        if (k.end == End::Free) {
            ASSERT_TRUE(bv::freeConnection(h).ok());
        } else {
            ASSERT_TRUE(bv::disconnectDatabase(h).ok());
        }
        if (k.end == End::ConnectElsewhere) {
            ASSERT_TRUE(bv::connectDatabase(h, "localhost", "t", nullptr, nullptr).ok());
            ASSERT_TRUE(bv::startTransaction(*c, 0).ok());
        }
        EXPECT_EQ(BvSQLNextRow(old), BRENVIK2_INVALID_REQUEST);
        EXPECT_EQ(BvSQLGetColumnInfo(old, 1, nullptr, nullptr, nullptr), BRENVIK_INVALID_REQUEST);
        EXPECT_EQ(BvSQLExecDirect(old, "INSERT INTO Item (name) VALUES ('stray')"), BRENVIK_INVALID_REQUEST);
        EXPECT_EQ(BvSQLFreeStmt(old), BRENVIK_INVALID_REQUEST);
        EXPECT_EQ(bv::sql::liveStatements(), before - 1);
        if (k.end == End::ConnectElsewhere) {
            bv::sql::ExecResult rows;
            bv::sql::SqlError error;
            ASSERT_TRUE(bv::sql::execute(*c, "SELECT name FROM Item WHERE name = 'stray'", true, rows, error))
                << error.message;
            EXPECT_TRUE(rows.rows.empty()) << "the old handle ran in the other database";
        }
        if (k.end == End::Free) {
            EXPECT_EQ(BvSQLAllocStmt(&statement_), BRENVIK_NOCURRENTCONNECTION);
        } else {
            ASSERT_TRUE(bv::freeConnection(h).ok());
        }
    }
}

TEST_F(SqlStatements, AQueryStandsBeforeItsFirstRowAndEndsWithEndOfStream) {
    EXPECT_EQ(BvSQLNextRow(statement_), BRENVIK2_INVALSTATUS);  // never executed
    query("SELECT name FROM Item");
    char text[16] = {0};
    uint32_t size = sizeof text;
    int32_t type = BV_STRING;
    // A successful execution does not select a row. Until BvSQLNextRow has succeeded there is no
    // current row, and the same status comes back once the rows have run out.
    EXPECT_EQ(BvSQLGetRowValue(statement_, 1, &type, text, &size), BRENVIK_INVALSTATUS);
    std::vector<std::string> names;
    BvStatus status;
    while ((status = BvSQLNextRow(statement_)) == BRENVIK2_SUCCESS) {
        // The size goes in as the room available and can come back as the size of the value, so it
        // is set again before each call. If "first" left 6 there, "second", which needs 7 bytes
        // with its NUL, would no longer fit.
        size = sizeof text;
        ASSERT_EQ(BvSQLGetRowValue(statement_, 1, &type, text, &size), BRENVIK_SUCCESS);
        names.emplace_back(text);
    }
    EXPECT_EQ(status, BRENVIK_ENDOFSTREAM);
    // Reaching the end is a lasting state: asking again gives the same code, not an error about
    // the statement's status.
    EXPECT_EQ(BvSQLNextRow(statement_), BRENVIK_ENDOFSTREAM);
    EXPECT_EQ(names, (std::vector<std::string>{"first", "second"}));
    size = sizeof text;
    EXPECT_EQ(BvSQLGetRowValue(statement_, 1, &type, text, &size), BRENVIK_INVALSTATUS);

    // A new execution starts again before the first row; a statement without rows has none.
    query("SELECT name FROM Item WHERE count > 0");
    // Only the first item has a count above 0 (3 against -4), so exactly one row comes before the
    // end.
    EXPECT_EQ(BvSQLNextRow(statement_), BRENVIK2_SUCCESS);
    EXPECT_EQ(BvSQLNextRow(statement_), BRENVIK_ENDOFSTREAM);
    // An UPDATE counts as an execution, so the answer is end of stream and not the
    // BRENVIK2_INVALSTATUS of a statement that was never executed.
    query("UPDATE Item SET count = 0");
    EXPECT_EQ(BvSQLNextRow(statement_), BRENVIK_ENDOFSTREAM);
}

TEST_F(SqlStatements, ResultsAreMadeWhenTheStatementRuns) {
    query("SELECT count FROM Item WHERE name = 'first'");
    // A second statement on the same connection first changes the selected item and then deletes
    // it, all before the first statement has fetched its row. The value read afterwards must still
    // be 3, not 99, and the row must still be there.
    int32_t other = 0;
    ASSERT_EQ(BvSQLAllocStmt(&other), BRENVIK_SUCCESS);
    ASSERT_EQ(BvSQLExecDirect(other, "UPDATE Item SET count = 99"), BRENVIK_SUCCESS);
    ASSERT_EQ(BvSQLExecDirect(other, "DELETE FROM Item"), BRENVIK_SUCCESS);
    ASSERT_EQ(BvSQLNextRow(statement_), BRENVIK2_SUCCESS);
    int32_t type = 0, count = 0;
    ASSERT_EQ(BvSQLGetRowValue(statement_, 1, &type, &count, nullptr), BRENVIK_SUCCESS);
    EXPECT_EQ(count, 3);
    // Stepping needs no transaction.
    ASSERT_TRUE(bv::abortTransaction(*connection_).ok());
    EXPECT_EQ(BvSQLNextRow(statement_), BRENVIK_ENDOFSTREAM);
    // Executing does need a transaction, even for a plain SELECT. Only the rows already made
    // outlive the abort.
    EXPECT_EQ(BvSQLExecDirect(statement_, "SELECT * FROM Item"), BRENVIK_NOTRANORVERSION);
}

TEST_F(SqlStatements, ColumnInformationFromOneAndNeverPastTheBuffer) {
    query("SELECT OID, name, weight FROM Item");
    struct Case {
        uint32_t column;
        int32_t type;
        const char *name;
    } cases[] = {{1, BV_OID, "OID"}, {2, BV_STRING, "name"}, {3, BV_DOUBLE, "weight"}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.column);
        // The starting value -5 is none of the expected types, so a call that succeeded without
        // writing the type would be caught.
        int32_t type = -5;
        char name[32] = {0};
        uint32_t length = sizeof name;
        ASSERT_EQ(BvSQLGetColumnInfo(statement_, c.column, &type, name, &length), BRENVIK_SUCCESS);
        EXPECT_EQ(type, c.type);
        EXPECT_STREQ(name, c.name);
        // The length comes back without the NUL, although the room passed in has to include it.
        // BvSQLGetRowValue differs: the size it reports for a text counts the NUL.
        EXPECT_EQ(length, std::strlen(c.name));
    }
    int32_t type = 0;
    // Three columns were selected, so 1 to 3 are valid and the numbers just outside on either side
    // are refused.
    EXPECT_EQ(BvSQLGetColumnInfo(statement_, 0, &type, nullptr, nullptr), BRENVIK_INVALFIELD);
    EXPECT_EQ(BvSQLGetColumnInfo(statement_, 4, &type, nullptr, nullptr), BRENVIK_INVALFIELD);

    // "weight" needs 7 bytes: 7 fit exactly, 6 do not and leave the buffer as it was.
    char exact[7];
    uint32_t length = sizeof exact;
    EXPECT_EQ(BvSQLGetColumnInfo(statement_, 3, nullptr, exact, &length), BRENVIK_SUCCESS);
    EXPECT_STREQ(exact, "weight");
    // The array has 8 bytes but the call is told of 6. A write past the stated length would then
    // land in bytes the test owns and show up as a missing '#'.
    char small[8];
    std::memset(small, '#', sizeof small);
    length = 6;
    EXPECT_EQ(BvSQLGetColumnInfo(statement_, 3, nullptr, small, &length), BRENVIK_NOTENOUGHSPACE);
    // On failure the length keeps the value passed in. BvSQLGetRowValue instead writes the needed
    // size when the place is too short.
    EXPECT_EQ(length, 6u);
    for (char ch : small) EXPECT_EQ(ch, '#');
    // A length of 0 with a name place means a buffer without room, which fails. The same 0 without
    // a name place, further down, is a request for the length and succeeds.
    length = 0;
    EXPECT_EQ(BvSQLGetColumnInfo(statement_, 3, nullptr, small, &length), BRENVIK_NOTENOUGHSPACE);
    EXPECT_EQ(small[0], '#');
    // The length alone; a name place without its size is refused.
    length = 0;
    EXPECT_EQ(BvSQLGetColumnInfo(statement_, 2, nullptr, nullptr, &length), BRENVIK_SUCCESS);
    EXPECT_EQ(length, 4u);
    EXPECT_EQ(BvSQLGetColumnInfo(statement_, 2, nullptr, small, nullptr), BRENVIK_NULLPOINTER);
}

TEST_F(SqlStatements, RowValuesConvertToTheWantedTypeWithinTheirPlace) {
    // Descending order puts the item with count 3 on the first row and the one with -4 on the
    // second. The checks below depend on that order.
    query("SELECT count, name, weight, made, OID FROM Item ORDER BY count DESC");
    ASSERT_EQ(BvSQLNextRow(statement_), BRENVIK2_SUCCESS);

    // The column's own type, and an integer read as a double.
    int32_t type = 0;
    // The type place works both ways: 0 asks for the column's own type, which is written back,
    // while a type code asks for a conversion to that type.
    int32_t count = 0;
    ASSERT_EQ(BvSQLGetRowValue(statement_, 1, &type, &count, nullptr), BRENVIK_SUCCESS);
    EXPECT_EQ(type, BV_INTEGER);
    EXPECT_EQ(count, 3);
    type = BV_DOUBLE;
    double asDouble = 0;
    uint32_t size = 0;
    ASSERT_EQ(BvSQLGetRowValue(statement_, 1, &type, &asDouble, nullptr), BRENVIK_SUCCESS);
    EXPECT_EQ(type, BV_DOUBLE);
    EXPECT_DOUBLE_EQ(asDouble, 3.0);
    type = BV_FLOAT;
    float asFloat = 0;
    ASSERT_EQ(BvSQLGetRowValue(statement_, 3, &type, &asFloat, nullptr), BRENVIK_SUCCESS);
    EXPECT_FLOAT_EQ(asFloat, 0.5f);

    // A text needs its length and NUL; a short place is left alone and told the size needed.
    char text[8];
    // "first" takes 5 characters and a NUL, so 6 bytes. Size 5 is one short and size 6 fits
    // exactly; the '#' filling shows that the short call writes nothing and the exact one stops
    // before text[6].
    std::memset(text, '#', sizeof text);
    type = BV_STRING;
    size = 5;
    EXPECT_EQ(BvSQLGetRowValue(statement_, 2, &type, text, &size), BRENVIK_NOTENOUGHSPACE);
    EXPECT_EQ(size, 6u);
    for (char ch : text) EXPECT_EQ(ch, '#');
    size = 6;
    ASSERT_EQ(BvSQLGetRowValue(statement_, 2, &type, text, &size), BRENVIK_SUCCESS);
    EXPECT_STREQ(text, "first");
    EXPECT_EQ(text[6], '#');
    // A text without a size, and a size without a place.
    EXPECT_EQ(BvSQLGetRowValue(statement_, 2, &type, text, nullptr), BRENVIK_NULLPOINTER);
    // Without a place the call only reports the size and succeeds, so a caller can ask first,
    // allocate 6 bytes and then fetch the text.
    size = 0;
    EXPECT_EQ(BvSQLGetRowValue(statement_, 2, &type, nullptr, &size), BRENVIK_SUCCESS);
    EXPECT_EQ(size, 6u);

    BvTimestamp made{};
    type = BV_TIMESTAMP;
    // A value of fixed size may be fetched without a size, because its type settles how many bytes
    // are written. Only texts insist on one.
    ASSERT_EQ(BvSQLGetRowValue(statement_, 4, &type, &made, nullptr), BRENVIK_SUCCESS);
    EXPECT_EQ(made.year, 1999);
    EXPECT_EQ(made.second, 21);
    EXPECT_EQ(made.microseconds, 123456u);

    // Any value as text; without a type place the value comes as text.
    char printed[32] = {0};
    type = BV_STRING;
    size = sizeof printed;
    ASSERT_EQ(BvSQLGetRowValue(statement_, 1, &type, printed, &size), BRENVIK_SUCCESS);
    EXPECT_STREQ(printed, "3");
    size = sizeof printed;
    ASSERT_EQ(BvSQLGetRowValue(statement_, 3, nullptr, printed, &size), BRENVIK_SUCCESS);
    EXPECT_STREQ(printed, "0.5");

    uint32_t oid = 0;
    type = BV_OID;
    ASSERT_EQ(BvSQLGetRowValue(statement_, 5, &type, &oid, nullptr), BRENVIK_SUCCESS);
    EXPECT_GT(oid, 0u);

    // Conversions that make no sense, and a wanted place too small for its type.
    type = BV_DOUBLE;
    EXPECT_EQ(BvSQLGetRowValue(statement_, 2, &type, &asDouble, nullptr), BRENVIK_INCOMPTYPE);
    type = BV_DOUBLE;
    // A size given for a fixed type is still checked: 4 bytes cannot hold an 8-byte double, and
    // the needed 8 is written back.
    size = 4;
    EXPECT_EQ(BvSQLGetRowValue(statement_, 1, &type, &asDouble, &size), BRENVIK_NOTENOUGHSPACE);
    EXPECT_EQ(size, 8u);
    type = BV_SHORT;
    int16_t tooBig = 0;
    // The second row holds count -4, which fits in 16 bits, so reading it as a short succeeds.
    // Column 9 then fails because only five were selected.
    ASSERT_EQ(BvSQLNextRow(statement_), BRENVIK2_SUCCESS);
    EXPECT_EQ(BvSQLGetRowValue(statement_, 1, &type, &tooBig, nullptr), BRENVIK_SUCCESS);
    EXPECT_EQ(tooBig, -4);
    EXPECT_EQ(BvSQLGetRowValue(statement_, 9, &type, &tooBig, nullptr), BRENVIK_INVALFIELD);
}

TEST_F(SqlStatements, ByteListElementsFromAPosition) {
    // The first row's list is 0, 127, 255. Reading 2 from the beginning leaves the position at 2,
    // so reading on from the current position can give only the last element, 255, although 5 are
    // asked for.
    query("SELECT data, name FROM Item");
    ASSERT_EQ(BvSQLNextRow(statement_), BRENVIK2_SUCCESS);
    void *list = nullptr;
    uint32_t count = 2;
    ASSERT_EQ(BvSQLMGetRowListElements(statement_, 1, BV_BYTES, &list, &count, BV_BEGIN_OFFSET), BRENVIK_SUCCESS);
    ASSERT_EQ(count, 2u);
    EXPECT_EQ(static_cast<uint8_t *>(list)[0], 0);
    EXPECT_EQ(static_cast<uint8_t *>(list)[1], 127);
    count = 5;  // more than is left: the rest
    ASSERT_EQ(BvSQLMGetRowListElements(statement_, 1, BV_BYTES, &list, &count, BV_CURRENT_OFFSET), BRENVIK_SUCCESS);
    ASSERT_EQ(count, 1u);
    EXPECT_EQ(static_cast<uint8_t *>(list)[0], 255);
    count = 3;
    // A number as offset counts from 0: offset 1 leaves two of the three elements, so asking for 3
    // returns 2. BV_IMAGE is accepted for this column as well as BV_BYTES.
    ASSERT_EQ(BvSQLMGetRowListElements(statement_, 1, BV_IMAGE, &list, &count, 1), BRENVIK_SUCCESS);
    EXPECT_EQ(count, 2u);
    count = 3;
    // Standing at the end is valid and gives no elements, yet the list place still gets a non-null
    // pointer. Callers must go by the count, not by the pointer.
    ASSERT_EQ(BvSQLMGetRowListElements(statement_, 1, 0, &list, &count, BV_END_OFFSET), BRENVIK_SUCCESS);
    EXPECT_EQ(count, 0u);
    EXPECT_NE(list, nullptr);
    // Offset 4 lies beyond the three elements and fails, unlike the end itself. The type has to
    // suit a byte list, and column 2 is a text, so it has no elements even when the type is left
    // at 0.
    count = 1;
    EXPECT_EQ(BvSQLMGetRowListElements(statement_, 1, BV_BYTES, &list, &count, 4), BRENVIK_INVALLISTOFFSET);
    EXPECT_EQ(BvSQLMGetRowListElements(statement_, 1, BV_BYTES, &list, &count, -7), BRENVIK_INVALLISTOFFSET);
    EXPECT_EQ(BvSQLMGetRowListElements(statement_, 1, BV_DOUBLE, &list, &count, 0), BRENVIK_INVALTYPE);
    EXPECT_EQ(BvSQLMGetRowListElements(statement_, 2, 0, &list, &count, 0), BRENVIK_INVALTYPE);
    EXPECT_EQ(BvSQLMGetRowListElements(statement_, 1, BV_BYTES, nullptr, &count, 0), BRENVIK_NULLPOINTER);
    // The second row's list is empty.
    ASSERT_EQ(BvSQLNextRow(statement_), BRENVIK2_SUCCESS);
    count = 4;
    ASSERT_EQ(BvSQLMGetRowListElements(statement_, 1, BV_BYTES, &list, &count, 0), BRENVIK_SUCCESS);
    EXPECT_EQ(count, 0u);
}

TEST_F(SqlStatements, RowStorageIsReleasedAtTheNextRow) {
    std::string insert = "INSERT INTO Item (name, data) VALUES ('x', {1, 2, 3})";
    // One row in the statement and 200 added here make 201, which with the fixture's two items
    // gives the 203 rows counted at the end.
    for (int i = 0; i < 200; ++i) insert += ", ('y', {4, 5, 6, 7})";
    run(insert);
    query("SELECT data FROM Item");
    // The test looks inside the statement because the C interface does not show how many list
    // buffers it holds.
    bv::sql::SqlStatement *s = nullptr;
    ASSERT_TRUE(bv::sql::findStatement(statement_, s).ok());
    size_t rows = 0;
    while (BvSQLNextRow(statement_) == BRENVIK2_SUCCESS) {
        // Stepping drops the buffers of the row before, so a list pointer is good only until the
        // next BvSQLNextRow. Anyone who needs the bytes longer must copy them.
        EXPECT_TRUE(s->lists.empty());
        for (int again = 0; again < 3; ++again) {
            void *list = nullptr;
            uint32_t count = 100;
            ASSERT_EQ(BvSQLMGetRowListElements(statement_, 1, 0, &list, &count, 0), BRENVIK_SUCCESS);
        }
        EXPECT_EQ(s->lists.size(), 1u);  // one buffer per column, reused
        ++rows;
    }
    EXPECT_EQ(rows, 203u);
    EXPECT_TRUE(s->lists.empty());
    query("SELECT name FROM Item");
    EXPECT_TRUE(s->lists.empty());
}

TEST_F(SqlStatements, ExecDirectErrorsKeepTheirLocation) {
    EXPECT_EQ(BvSQLExecDirect(statement_, "SELECT *\nFROM Item\nWHERE cnt = 1"), BRENVIK_INVALID_PROPERTY);
    EXPECT_NE(std::string(BvError()).find("at line 3, position 7"), std::string::npos) << BvError();
    int32_t line = 0, position = 0;
    // Eight bytes leave room for seven characters and the NUL. A message that is too long is
    // shortened and the call still succeeds, unlike column names and row values, which fail.
    char message[8];
    ASSERT_EQ(BvSQLGetError(statement_, &line, &position, message, sizeof message), BRENVIK_SUCCESS);
    EXPECT_EQ(line, 3);
    EXPECT_EQ(position, 7);
    EXPECT_EQ(std::strlen(message), 7u);  // cut to the place
    EXPECT_EQ(BvSQLExecDirect(statement_, "SELEC"), BRENVIK_SYNTAX_ERROR);
    EXPECT_EQ(BvSQLNextRow(statement_), BRENVIK_ENDOFSTREAM);  // a failed execution has no rows
    EXPECT_EQ(BvSQLExecDirect(statement_, nullptr), BRENVIK_NULLPOINTER);
    query("SELECT name FROM Item");
    // A successful execution resets the error location to zero, and the message may be left out by
    // passing a null place with size 0.
    ASSERT_EQ(BvSQLGetError(statement_, &line, &position, nullptr, 0), BRENVIK_SUCCESS);
    EXPECT_EQ(line, 0);
    EXPECT_EQ(position, 0);
}

TEST_F(SqlStatements, ExecFillsItsRecordOnEveryCall) {
    BvSQLExecResult r;
    // The record is filled with 0x5a bytes first, so a field that the call forgets to set shows up
    // as a wrong value and not as a lucky zero.
    std::memset(&r, 0x5a, sizeof r);
    ASSERT_EQ(BvSQLExec("SELECT * FROM Item WHERE count > 0", &r), BRENVIK2_SUCCESS);
    EXPECT_EQ(r.resultType, BV_SQL_SELECT_RESULT);
    EXPECT_EQ(r.numberObjects, 1u);
    EXPECT_GT(r.selection, 0);
    EXPECT_EQ(r.errorCode, 0);
    EXPECT_EQ(r.errorLine, 0);
    EXPECT_STREQ(r.message, "1 object selected");
    bv::Selection *sel = nullptr;
    // The number in the record is that of a real selection on the connection, so it can be looked
    // up and its one member counted.
    ASSERT_TRUE(bv::findSelection(*connection_, r.selection, sel).ok());
    EXPECT_EQ(sel->members.size(), 1u);
    BvSQLExecResult again;
    ASSERT_EQ(BvSQLExec("SELECT * FROM Item", &again), BRENVIK2_SUCCESS);
    EXPECT_GT(again.selection, r.selection);
    EXPECT_EQ(again.numberObjects, 2u);

    ASSERT_EQ(BvSQLExec("INSERT INTO Item (name) VALUES ('third'), ('fourth')", &r), BRENVIK2_SUCCESS);
    EXPECT_EQ(r.resultType, BV_SQL_INSERT_RESULT);
    EXPECT_EQ(r.numberObjects, 2u);
    // The record still held the number of the earlier selection. An INSERT makes none, so the
    // field has to be set back to 0.
    EXPECT_EQ(r.selection, 0);

    std::memset(&r, 0x5a, sizeof r);
    EXPECT_EQ(BvSQLExec("SELECT *\n  FROM Item WHERE", &r), BRENVIK2_SYNTAX_ERROR);
    EXPECT_EQ(r.resultType, BV_SQL_ERROR_RESULT);
    EXPECT_EQ(r.errorLine, 2);
    // On the second line, two spaces, "FROM Item " and "WHERE" fill positions 1 to 17, so the end
    // of the text, where a condition was expected, is position 18.
    EXPECT_EQ(r.errorPosition, 18);
    EXPECT_EQ(r.errorCode, BRENVIK2_SYNTAX_ERROR);
    EXPECT_EQ(r.selection, 0);
    EXPECT_STREQ(r.message, "expected a column name or a value, found end of text");

    // A message longer than the field is cut, NUL-terminated within it.
    std::string longName(2000, 'q');
    EXPECT_EQ(BvSQLExec(("SELECT * FROM " + longName).c_str(), &r), BRENVIK2_INVALID_CLASS);
    EXPECT_EQ(std::strlen(r.message), BV_SQL_MESSAGE_SIZE - 1u);
    // "SELECT * FROM " is 14 characters long, so the name starts at 15. The position is right even
    // though the message had to be cut.
    EXPECT_EQ(r.errorPosition, 15);

    // A missing text or connection gives BV_SQL_FAILURE_RESULT, while a mistake within the SQL
    // text gives BV_SQL_ERROR_RESULT. The record is filled either way, as long as there is one to
    // fill.
    EXPECT_EQ(BvSQLExec(nullptr, &r), BRENVIK2_NULLPOINTER);
    EXPECT_EQ(r.resultType, BV_SQL_FAILURE_RESULT);
    EXPECT_EQ(BvSQLExec("SELECT * FROM Item", nullptr), BRENVIK2_NULLPOINTER);
    ASSERT_TRUE(bv::noCurrentConnection().ok());
    EXPECT_EQ(BvSQLExec("SELECT * FROM Item", &r), BRENVIK2_NOCURRENTCONNECTION);
    EXPECT_EQ(r.resultType, BV_SQL_FAILURE_RESULT);
    EXPECT_EQ(r.errorCode, BRENVIK2_NOCURRENTCONNECTION);
}

TEST_F(SqlStatements, UnsetAndSetTimesReadAsEitherTimeType) {
    run("CREATE CLASS Times (n INTEGER, day DATE, at TIMESTAMP)");
    run("INSERT INTO Times (n) VALUES (1)");
    run("INSERT INTO Times VALUES (2, '29-Feb-2000 00:00:00.000000', '29-Feb-2000 13:14:15.000016')");
    query("SELECT day, at FROM Times ORDER BY n");
    const BvTimestamp unset{};
    const BvTimestamp day{2000, 2, 29, 0, 0, 0, 0};
    const BvTimestamp at{2000, 2, 29, 13, 14, 15, 16};
    struct Case {
        uint32_t column;
        int32_t wanted;
        BvTimestamp row1, row2;  // what each row reads
    } cases[] = {
        {1, BV_DATE, unset, day},      {1, BV_TIMESTAMP, unset, day}, {1, 0, unset, day},
        {2, BV_TIMESTAMP, unset, at},  {2, BV_DATE, unset, day},      {2, 0, unset, at},
    };
    for (int row = 1; row <= 2; ++row) {
        ASSERT_EQ(BvSQLNextRow(statement_), BRENVIK2_SUCCESS);
        for (const Case &c : cases) {
            SCOPED_TRACE("row " + std::to_string(row) + ", column " + std::to_string(c.column) + " as " +
                         std::to_string(c.wanted));
            BvTimestamp read;
            std::memset(&read, 0x5a, sizeof read);
            int32_t type = c.wanted;
            ASSERT_EQ(BvSQLGetRowValue(statement_, c.column, &type, &read, nullptr), BRENVIK_SUCCESS) << BvError();
            EXPECT_EQ(type, c.wanted ? c.wanted : (c.column == 1 ? BV_DATE : BV_TIMESTAMP));
            const BvTimestamp &expected = row == 1 ? c.row1 : c.row2;
            EXPECT_EQ(std::memcmp(&read, &expected, sizeof read), 0)
                << read.year << "-" << read.month << "-" << read.day << " " << read.hour << ":" << read.minute
                << ":" << read.second << "." << read.microseconds;
        }
    }
}
