/*
 * Runs SQL statements through the executor on a live connection and checks what comes back: typed
 * rows, counts, result kinds, schema changes, and the status and position of errors. Statements
 * expected to succeed go through run, those expected to fail through refuse, which hands back the
 * error. The fixture leaves a transaction open, so the statements of a test see each other's
 * uncommitted changes until the test commits. Where a result alone would not prove the effect, the
 * tests look into the database model behind the connection. Two tests repeat their cases without
 * and with indexes to show that the access path changes no answer, and the last one calls the LIKE
 * matcher without a database.
 */
#include "sql_executor.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "database.h"
#include "sql_fixture.h"

using bv::Value;
using bv::sql::ExecResult;
using bv::sql::SqlError;

namespace {

// Four persons shared by the tests on this fixture. Bob and Dee have the same age, 25, but
// different heights, so sorts show how ties are settled; changing a row means recalculating the
// expected lists in many tests.
class SqlExecutor : public SqlFixture {
protected:
    // The base SetUp comes first because run needs the connection it prepares. The transaction is
    // still open afterwards, so tests can write at once.
    void SetUp() override {
        SqlFixture::SetUp();
        run("CREATE CLASS Person (name STRING ENTRY POINT, age INTEGER, height DOUBLE)");
        // The order of the rows matters: identifiers grow in the order of insertion, and queries
        // without ORDER BY are expected to give Ann, Bob, Cid, Dee.
        run("INSERT INTO Person (name, age, height) VALUES ('Ann', 41, 1.70), ('Bob', 25, 1.82),"
            " ('Cid', 33, 1.75), ('Dee', 25, 1.60)");
    }

    // Asks the connection for its read view at each call and lends it out by reference; nothing is
    // copied. Changes of the open transaction are visible in it, which the checks after
    // uncommitted statements rely on.
    const bv::Database &db() {
        const bv::Database *d = nullptr;
        EXPECT_TRUE(connection_->readView(d).ok());
        return *d;
    }

    // Takes the first column of each row as text, in result order, so a query passed here has to
    // select a text attribute first. Comparing the returned list checks the order as well as the
    // choice of rows.
    std::vector<std::string> names(const std::string &query) {
        std::vector<std::string> out;
        ExecResult r = run(query);
        for (const auto &row : r.rows) out.push_back(row.at(0).asText());
        return out;
    }

    // Counts objects in the model itself, without going through SELECT, so a fault in the query
    // path cannot hide a wrong DELETE or INSERT.
    size_t instances(const char *cls) {
        const bv::ClassDef *c = db().schema.findClass(cls);
        // An unknown class counts as 0, the same as a class without objects; tests that need to
        // tell the two apart ask findClass too.
        if (!c) return 0;
        std::vector<bv::ObjectId> ids;
        db().instances(c->id, true, ids);
        return ids.size();
    }
};

}  // namespace

// Covers the shape of a result: column names and types, the row count, the objects list that runs
// beside the rows, and the order of rows when the query asks for none.
TEST_F(SqlExecutor, SelectGivesTypedColumnsAndRowsInIdentifierOrder) {
    ExecResult r = run("SELECT OID, name, age FROM Person");
    EXPECT_EQ(r.resultType, BV_SQL_SELECT_RESULT);
    ASSERT_EQ(r.columns.size(), 3u);
    EXPECT_EQ(r.columns[0].name, "OID");
    EXPECT_EQ(r.columns[0].type, BV_OID);
    EXPECT_EQ(r.columns[1].name, "name");
    EXPECT_EQ(r.columns[1].type, BV_STRING);
    EXPECT_EQ(r.columns[2].type, BV_INTEGER);
    ASSERT_EQ(r.rows.size(), 4u);
    EXPECT_EQ(r.count, 4u);
    // Strictly less, so a repeated identifier fails as well as one out of order.
    for (size_t i = 1; i < r.rows.size(); ++i) {
        EXPECT_LT(r.rows[i - 1][0].asInteger(), r.rows[i][0].asInteger());
    }
    EXPECT_EQ(r.rows[0][1].asText(), "Ann");
    EXPECT_EQ(r.rows[0][2].asInteger(), 41);
    // One object per row, and the first is the object whose OID stands in the first row: callers
    // can use either to reach it.
    EXPECT_EQ(r.objects.size(), 4u);
    EXPECT_EQ(static_cast<int64_t>(r.objects[0]), r.rows[0][0].asInteger());

    // The star expands to the three declared attributes only; OID has to be named to be selected,
    // as in the query above.
    ExecResult star = run("SELECT * FROM Person");
    ASSERT_EQ(star.columns.size(), 3u);
    EXPECT_EQ(star.columns[2].name, "height");
    EXPECT_EQ(star.columns[2].type, BV_DOUBLE);

    // Instances of a subclass made between those of its superclass keep their place.
    run("CREATE CLASS Pupil UNDER Person (school STRING)");
    // Pupil, Person, Pupil: with the subclass's objects on both sides of a superclass object, a
    // result put together class by class would give Fay before Eve and fail the comparison below.
    run("INSERT INTO Pupil (name) VALUES ('Eve')");
    run("INSERT INTO Person (name) VALUES ('Fay')");
    run("INSERT INTO Pupil (name) VALUES ('Gus')");
    const std::vector<std::string> all{"Ann", "Bob", "Cid", "Dee", "Eve", "Fay", "Gus"};
    EXPECT_EQ(names("SELECT name FROM Person"), all);
    EXPECT_EQ(names("SELECT name FROM Person WHERE name > 'Dee'"),
              (std::vector<std::string>{"Eve", "Fay", "Gus"}));
}

// Each query runs on the same four unchanged rows. Ties keep identifier order in both directions:
// ORDER BY age gives Bob before Dee, and ORDER BY age DESC still does, until a second key such as
// height (1.60 before 1.82) decides.
TEST_F(SqlExecutor, WhereAndOrderBy) {
    struct Case {
        const char *query;
        std::vector<std::string> names;
    } cases[] = {
        {"SELECT name FROM Person WHERE age = 25", {"Bob", "Dee"}},
        {"SELECT name FROM Person WHERE age <> 25", {"Ann", "Cid"}},
        {"SELECT name FROM Person WHERE age < 33", {"Bob", "Dee"}},
        {"SELECT name FROM Person WHERE age <= 33", {"Bob", "Cid", "Dee"}},
        {"SELECT name FROM Person WHERE age > 33", {"Ann"}},
        {"SELECT name FROM Person WHERE 33 <= age", {"Ann", "Cid"}},
        {"SELECT name FROM Person WHERE height > 1.7 AND age < 40", {"Bob", "Cid"}},
        {"SELECT name FROM Person WHERE age = 41 OR name = 'Dee'", {"Ann", "Dee"}},
        {"SELECT name FROM Person WHERE NOT (age = 25 OR age = 41)", {"Cid"}},
        {"SELECT name FROM Person WHERE age < 30.5", {"Bob", "Dee"}},
        {"SELECT name FROM Person WHERE name LIKE '_e%'", {"Dee"}},
        {"SELECT name FROM Person WHERE name NOT LIKE '%e%'", {"Ann", "Bob", "Cid"}},
        {"SELECT name FROM Person WHERE name IS NULL", {}},
        {"SELECT name FROM Person WHERE age IS NOT NULL", {"Ann", "Bob", "Cid", "Dee"}},
        {"SELECT name FROM Person WHERE age + NULL IS NULL", {"Ann", "Bob", "Cid", "Dee"}},
        {"SELECT name FROM Person WHERE age = NULL", {}},
        {"SELECT name FROM Person ORDER BY age", {"Bob", "Dee", "Cid", "Ann"}},
        {"SELECT name FROM Person ORDER BY age DESC", {"Ann", "Cid", "Bob", "Dee"}},
        {"SELECT name FROM Person ORDER BY age, height", {"Dee", "Bob", "Cid", "Ann"}},
        {"SELECT name FROM Person ORDER BY age DESC, name DESC", {"Ann", "Cid", "Dee", "Bob"}},
        {"SELECT name FROM Person ORDER BY OID DESC", {"Dee", "Cid", "Bob", "Ann"}},
        {"SELECT name FROM Person WHERE age > 24 ORDER BY name DESC", {"Dee", "Cid", "Bob", "Ann"}},
        {"SELECT name FROM Person WHERE age + 1 = 26", {"Bob", "Dee"}},
        {"SELECT name FROM Person WHERE age * 2 - 1 > 65", {"Ann"}},
        {"SELECT name FROM Person WHERE age / 2 = 12", {"Bob", "Dee"}},
        {"SELECT name FROM Person WHERE age / 2.0 = 12.5", {"Bob", "Dee"}},
        {"SELECT name FROM Person WHERE height * 100 < age + 140", {"Ann", "Dee"}},
        {"SELECT name FROM Person WHERE -age < -40", {"Ann"}},
        {"SELECT name FROM Person WHERE (age - 25) * (age - 33) = 0", {"Bob", "Cid", "Dee"}},
        {"SELECT name FROM Person WHERE age + NULL = 26", {}},
    };
    // Worked values: age / 2 = 12 holds for 25 because integers divide to an integer, while age /
    // 2.0 gives 12.5. For height * 100 < age + 140, Ann has 170 < 181 and Dee 160 < 165, but Bob
    // has 182 against 165 and Cid 175 against 173. Arithmetic with NULL gives NULL, which IS NULL
    // finds and = does not.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.query);
        EXPECT_EQ(names(c.query), c.names);
    }
}

// Identifiers are read from a first query and put into the next as literals, so the test does not
// depend on which numbers the database hands out.
TEST_F(SqlExecutor, OidPseudoColumnInConditions) {
    ExecResult all = run("SELECT OID FROM Person");
    // Row 1 is the second object made, Bob.
    const int64_t second = all.rows[1][0].asInteger();
    ExecResult one = run("SELECT name FROM Person WHERE OID = " + std::to_string(second));
    ASSERT_EQ(one.rows.size(), 1u);
    EXPECT_EQ(one.rows[0][0].asText(), "Bob");
    // Cid and Dee were made after Bob, so two identifiers are greater than his.
    EXPECT_EQ(run("SELECT name FROM Person WHERE OID > " + std::to_string(second)).rows.size(), 2u);
}

// The steps build on each other: the update moves Dee to 26, the first delete takes everyone under
// 30, and the second takes whoever is left.
TEST_F(SqlExecutor, UpdateAndDeleteChangeTheMatchingObjects) {
    ExecResult u = run("UPDATE Person SET age = 26, height = 1.61 WHERE name = 'Dee'");
    EXPECT_EQ(u.resultType, BV_SQL_UPDATE_RESULT);
    EXPECT_EQ(u.count, 1u);
    ExecResult dee = run("SELECT age, height FROM Person WHERE name = 'Dee'");
    ASSERT_EQ(dee.rows.size(), 1u);
    EXPECT_EQ(dee.rows[0][0].asInteger(), 26);
    EXPECT_DOUBLE_EQ(dee.rows[0][1].asReal(), 1.61);

    // Matches Bob (25) and Dee (now 26), hence a count of 2, with Ann and Cid remaining.
    ExecResult d = run("DELETE FROM Person WHERE age < 30");
    EXPECT_EQ(d.resultType, BV_SQL_DELETE_RESULT);
    EXPECT_EQ(d.count, 2u);
    EXPECT_EQ(names("SELECT name FROM Person"), (std::vector<std::string>{"Ann", "Cid"}));
    // Without WHERE the statement covers every object of the class, here the last two.
    EXPECT_EQ(run("DELETE FROM Person").count, 2u);
    EXPECT_EQ(instances("Person"), 0u);
}

// One attribute for each type is written as a literal and read back. The indexes into the row
// follow the order of declaration, so a type added in the middle of the class shifts the checks
// after it.
TEST_F(SqlExecutor, EveryValueTypeRoundTrips) {
    run("CREATE CLASS Sample (s STRING, t TEXT, c CHAR, i INTEGER, sh SHORT, l LONG, d DOUBLE, f FLOAT,"
        " b BOOLEAN, bt BYTE, ts TIMESTAMP, dl DOUBLE_LIST, il INTEGER_LIST, fl FLOAT_LIST,"
        " sl STRING_LIST, bl BYTES, im IMAGE, tl TIMESTAMP_LIST)");
    // No attribute list, so the values are matched to the 18 attributes by position. The values
    // probe limits: 9000000000 needs more than 32 bits, 255 is the largest byte, and the fractions
    // 2.5, 0.5 and 0.25 are exact in binary, so FLOAT loses nothing.
    run("INSERT INTO Sample VALUES ('str', 'text', 'c', -7, 300, 9000000000, 2.5, 0.5, TRUE, 255,"
        " TIMESTAMP '02-Feb-1999 08:33:21.123456', LIST(1.5, -2), {1, 2, 3}, {0.25}, {'a', 'b'},"
        " {0, 127, 255}, 'AB', {'03-Mar-2000 01:02:03.000004'})");
    ExecResult r = run("SELECT * FROM Sample");
    ASSERT_EQ(r.rows.size(), 1u);
    const auto &v = r.rows[0];
    EXPECT_EQ(v[0].asText(), "str");
    // The type is checked here, because the text of a TEXT and of a STRING would compare alike.
    EXPECT_EQ(v[1].type(), BV_TEXT);
    EXPECT_EQ(v[2].asText(), "c");
    EXPECT_EQ(v[3].asInteger(), -7);
    EXPECT_EQ(v[4].asInteger(), 300);
    EXPECT_EQ(v[5].asInteger(), 9000000000LL);
    EXPECT_DOUBLE_EQ(v[6].asReal(), 2.5);
    EXPECT_EQ(v[7].type(), BV_FLOAT);
    EXPECT_DOUBLE_EQ(v[7].asReal(), 0.5);
    // TRUE is read through the integer accessor as 1.
    EXPECT_EQ(v[8].asInteger(), 1);
    EXPECT_EQ(v[9].asInteger(), 255);
    BvTimestamp ts = v[10].asTime();
    EXPECT_EQ(ts.year, 1999);
    EXPECT_EQ(ts.month, 2);
    EXPECT_EQ(ts.microseconds, 123456u);
    // The literal -2 has no fraction, yet it becomes the real -2.0 because the attribute is a list
    // of doubles.
    EXPECT_EQ(v[11].asReals(), (std::vector<double>{1.5, -2.0}));
    EXPECT_EQ(v[12].asIntegers(), (std::vector<int64_t>{1, 2, 3}));
    EXPECT_EQ(v[13].asReals(), (std::vector<double>{0.25}));
    EXPECT_EQ(v[14].asTexts(), (std::vector<std::string>{"a", "b"}));
    // Bytes can be written as a list of numbers, as here, or as a string whose characters become
    // the bytes, as for the image on the next line.
    EXPECT_EQ(v[15].asBytes(), (std::vector<uint8_t>{0, 127, 255}));
    EXPECT_EQ(v[16].asBytes(), (std::vector<uint8_t>{'A', 'B'}));
    ASSERT_EQ(v[17].asTimes().size(), 1u);
    // The fraction .000004 is 4 microseconds: the leading zeros count, and dropping them would
    // give another time.
    EXPECT_EQ(v[17].asTimes()[0].microseconds, 4u);
}

// The order of statements is part of this test. Teacher must still be empty when Student is
// created, since that adds a property to Teacher; the first teacher is inserted only afterwards.
TEST_F(SqlExecutor, ClassesWithSuperclassesRelationshipsAndIndexes) {
    run("CREATE CLASS Teacher (name STRING)");
    // The inverse is made on the destination, which has no instances yet.
    ExecResult c = run("CREATE CLASS Student UNDER Person (school STRING DEFAULT 'none',"
                       " mentor RELATIONSHIP TO Teacher CARDINALITY ONE INVERSE mentees)");
    EXPECT_EQ(c.resultType, BV_SQL_CLASS_RESULT);
    // This reference is used until the end of the test, across further CREATE statements, and the
    // lookups below expect to find the new classes and the index through it.
    const bv::Schema &schema = db().schema;
    const bv::ClassDef *student = schema.findClass("Student");
    const bv::ClassDef *person = schema.findClass("Person");
    const bv::ClassDef *teacher = schema.findClass("Teacher");
    ASSERT_TRUE(student && person && teacher);
    EXPECT_EQ(student->superclass, person->id);
    const bv::RelationshipDef *mentor = schema.findClassRelationship(student->id, "mentor");
    const bv::RelationshipDef *mentees = schema.findClassRelationship(teacher->id, "mentees");
    ASSERT_TRUE(mentor && mentees);
    // The statement gives a cardinality for mentor only; the inverse made from it is Many, so a
    // teacher can have several mentees. The two definitions must name each other by identifier.
    EXPECT_EQ(mentor->cardinality, bv::Cardinality::One);
    EXPECT_EQ(mentees->cardinality, bv::Cardinality::Many);
    EXPECT_EQ(mentor->inverse, mentees->id);
    EXPECT_EQ(mentees->inverse, mentor->id);
    // Copied out for the check of successors near the end, so that the check does not go through
    // the pointer mentees after later statements have changed the schema.
    const bv::ObjectId menteesId = mentees->id;

    run("INSERT INTO Teacher VALUES ('Ann')");
    // A relationship is given its successor as the object's OID, so the teacher's identifier is
    // read back and written into the next INSERT.
    const int64_t ann = run("SELECT OID FROM Teacher").rows[0][0].asInteger();
    run("INSERT INTO Student (name, age, mentor) VALUES ('Eve', 19, " + std::to_string(ann) + ")");
    // NULL for a relationship is no successor, not a stored value.
    run("INSERT INTO Student (name, age, mentor) VALUES ('Zed', 20, NULL)");
    // Without this delete, the later query for school would give a second row for Zed.
    run("DELETE FROM Student WHERE name = 'Zed'");
    // A class with instances keeps its properties: no inverse can be added to it any more.
    EXPECT_EQ(refuse("CREATE CLASS Pupil (tutor RELATIONSHIP TO Teacher INVERSE pupils)").status,
              bv::Status::CLASSWITHINSTANCES);
    // The refusal comes from Teacher, the other end of the relationship, and still the new class
    // itself must be gone.
    EXPECT_FALSE(schema.findClass("Pupil"));
    SqlError e = refuse("UPDATE Student SET mentor = 1");
    EXPECT_EQ(e.status, bv::Status::INVALID_PROPERTY);
    EXPECT_EQ(e.message, "mentor is a relationship of class Student, not an attribute");
    // Two relationships of one class that are each other's inverse.
    run("CREATE CLASS Node (next RELATIONSHIP TO Node CARDINALITY ONE INVERSE prev,"
        " prev RELATIONSHIP TO Node CARDINALITY ONE INVERSE next)");
    const bv::ClassDef *node = schema.findClass("Node");
    // Each of the two relationships names one declared in the same statement, next even before
    // prev has been read, so the inverses can be tied together only once both are known.
    ASSERT_TRUE(node);
    const bv::RelationshipDef *next = schema.findClassRelationship(node->id, "next");
    const bv::RelationshipDef *prev = schema.findClassRelationship(node->id, "prev");
    ASSERT_TRUE(next && prev);
    EXPECT_EQ(next->inverse, prev->id);
    EXPECT_EQ(prev->inverse, next->id);
    // A SELECT covers subclasses; the subclass's default applies to what was not given.
    EXPECT_EQ(names("SELECT name FROM Person WHERE age < 20"), (std::vector<std::string>{"Eve"}));
    // Eve was inserted without a school, so her row shows the default of Student.
    EXPECT_EQ(names("SELECT school FROM Student"), (std::vector<std::string>{"none"}));
    const std::vector<bv::ObjectId> *succ = nullptr;
    // Looks from the teacher's side: setting mentor on Eve must also have entered her under
    // mentees, though no statement ever wrote mentees. The insert with NULL and its deletion leave
    // no entry, so the size is 1.
    ASSERT_TRUE(db().successors(static_cast<bv::ObjectId>(ann), menteesId, succ).ok());
    EXPECT_EQ(succ->size(), 1u);

    ExecResult ix = run("CREATE INDEX byAge ON Person (age DESC, name)");
    EXPECT_EQ(ix.resultType, BV_SQL_INDEX_RESULT);
    const bv::IndexDef *index = schema.findIndex("byAge");
    ASSERT_TRUE(index);
    ASSERT_EQ(index->criteria.size(), 2u);
    // DESC is stored as order 1, and a criterion without a direction, like name, as 0.
    EXPECT_EQ(index->criteria[0].order, 1);
    EXPECT_EQ(index->criteria[1].order, 0);
}

// The positions count from 1 and give the start of the token at fault: in SELECT * FROM Nobody, 14
// characters come before Nobody, so it is at 15. A line break starts the count again, so shoe in
// the second line of its query is at 8. Errors of arithmetic point to the operator, not to an
// operand.
TEST_F(SqlExecutor, ErrorsNameTheirTokenAndStatus) {
    run("CREATE CLASS Other (x INTEGER)");
    struct Case {
        const char *text;
        bv::Status status;
        int32_t line, position;
    } cases[] = {
        {"SELECT * FROM Nobody", bv::Status::INVALID_CLASS, 1, 15},
        {"SELECT name, shoe FROM Person", bv::Status::INVALID_PROPERTY, 1, 14},
        {"SELECT name FROM Person\n WHERE shoe = 1", bv::Status::INVALID_PROPERTY, 2, 8},
        {"SELECT name FROM Person ORDER BY shoe", bv::Status::INVALID_PROPERTY, 1, 34},
        {"SELECT name FROM Person WHERE name = 5", bv::Status::TYPEMISMATCH, 1, 38},
        {"SELECT name FROM Person WHERE age LIKE 'x'", bv::Status::TYPEMISMATCH, 1, 31},
        {"INSERT INTO Person (name) VALUES (5)", bv::Status::TYPEMISMATCH, 1, 35},
        {"INSERT INTO Person (age) VALUES (99999999999)", bv::Status::INVALID_NUM_VALUE, 1, 34},
        {"INSERT INTO Person (age, age) VALUES (1, 2)", bv::Status::INVALID_PROPERTY, 1, 26},
        {"INSERT INTO Person VALUES ('x')", bv::Status::INVALID_REQUEST, 1, 28},
        {"INSERT INTO Other VALUES (TIMESTAMP '31-Feb-1999 08:33:21.123456')", bv::Status::INVALID_TIMESTAMP, 1, 27},
        {"UPDATE Person SET shoe = 1", bv::Status::INVALID_PROPERTY, 1, 19},
        {"UPDATE Person SET age = 'old'", bv::Status::TYPEMISMATCH, 1, 25},
        {"DELETE FROM Nobody", bv::Status::INVALID_CLASS, 1, 13},
        {"CREATE CLASS Person (x INTEGER)", bv::Status::CLASS_NAME_USED, 1, 14},
        {"CREATE CLASS New UNDER Nobody (x INTEGER)", bv::Status::INVALID_CLASS, 1, 24},
        {"CREATE CLASS New (x INTEGER, x DOUBLE)", bv::Status::MULTIPLYDEFINEDPROP, 1, 30},
        {"CREATE CLASS New UNDER Person (age DOUBLE)", bv::Status::MULTIPLYDEFINEDPROP, 1, 32},
        {"CREATE CLASS New (x INTEGER ENTRY POINT)", bv::Status::INVALATTTYPE, 1, 19},
        {"CREATE CLASS New (x DOUBLE_ARRAY)", bv::Status::SYNTAX_ERROR, 1, 21},
        {"CREATE CLASS New (x INTEGER DEFAULT 'a')", bv::Status::TYPEMISMATCH, 1, 37},
        // No attribute holds NULL: as a value it is refused, never turned into the type's zero.
        {"CREATE CLASS New (x INTEGER DEFAULT NULL)", bv::Status::TYPEMISMATCH, 1, 37},
        {"INSERT INTO Person (name, age) VALUES ('x', NULL)", bv::Status::TYPEMISMATCH, 1, 45},
        {"INSERT INTO Person VALUES (NULL, 1, 1.5)", bv::Status::TYPEMISMATCH, 1, 28},
        {"UPDATE Person SET age = NULL", bv::Status::TYPEMISMATCH, 1, 25},
        {"UPDATE Person SET height = 2, age = NULL WHERE age = 25", bv::Status::TYPEMISMATCH, 1, 37},
        {"INSERT INTO Other (x) VALUES (NULL)", bv::Status::TYPEMISMATCH, 1, 31},
        {"CREATE CLASS New (r RELATIONSHIP TO Nobody)", bv::Status::INVALID_CLASS, 1, 37},
        {"CREATE INDEX i ON Person (shoe)", bv::Status::INVALID_PROPERTY, 1, 27},
        {"CREATE INDEX i ON Nobody (x)", bv::Status::INVALID_CLASS, 1, 19},
        {"SELECT name FROM Person WHERE name + 1 = 2", bv::Status::TYPEMISMATCH, 1, 31},
        {"SELECT name FROM Person WHERE age = 1 OR age / (age - age) = 1", bv::Status::DIVISION_BY_ZERO, 1, 46},
        {"SELECT name FROM Person WHERE height / 0 > 1", bv::Status::DIVISION_BY_ZERO, 1, 38},
        {"SELECT name FROM Person WHERE age * 9223372036854775807 > 1", bv::Status::INVALID_NUM_VALUE, 1, 35},
        {"DELETE FROM Person WHERE 1 / (age - 25) = 0", bv::Status::DIVISION_BY_ZERO, 1, 28},
    };
    // The cases share one transaction and run in order, so each depends on the ones before it
    // having left no trace.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        SqlError e = refuse(c.text);
        EXPECT_EQ(e.status, c.status) << e.message;
        // An error tied to a token carries a place in the text; errors of the connection's state
        // do not, as the test of access shows.
        EXPECT_TRUE(e.located);
        EXPECT_EQ(e.at.line, c.line);
        EXPECT_EQ(e.at.position, c.position);
        EXPECT_FALSE(e.message.empty());
    }
    // The name New is reused by many cases above. Had one of them left the class behind, the
    // following ones would have been refused for a name in use instead of for their own reason.
    EXPECT_FALSE(db().schema.findClass("New"));
    // The failing DELETE makes this check count: 1 / (41 - 25) is 0 in integers, so Ann matches
    // before Bob's row divides by zero. All four must still be there.
    EXPECT_EQ(instances("Person"), 4u);
    EXPECT_EQ(instances("Other"), 0u);
    // A height of 2 would mean that an UPDATE had stored its first value before its NULL was
    // refused; an age of 0 would mean that a NULL had been stored as zero.
    EXPECT_EQ(names("SELECT name FROM Person WHERE height = 2 OR age = 0"), std::vector<std::string>{});
}

// Each part makes a statement fail at a different stage and then looks for leftovers of the work
// that came before the failure.
TEST_F(SqlExecutor, AFailedStatementChangesNothing) {
    // The second row is refused: the first is not made either.
    refuse("INSERT INTO Person (name, age) VALUES ('New', 1), ('Bad', 'x')");
    EXPECT_EQ(instances("Person"), 4u);
    // An inverse the model refuses (an attribute of that name) puts the schema back.
    refuse("CREATE CLASS Pet (owner RELATIONSHIP TO Person INVERSE age)");
    // The CREATE CLASS after this uses the same name, so it succeeds only if the refused one was
    // undone completely.
    EXPECT_FALSE(db().schema.findClass("Pet"));
    // A relationship to an object that is no instance of the destination.
    run("CREATE CLASS Pet (tag STRING, owner RELATIONSHIP TO Person CARDINALITY ONE)");
    // The tag is a valid value and only the successor is wrong, so an object made before its
    // relationship is checked would show up in the count below.
    refuse("INSERT INTO Pet (tag, owner) VALUES ('rex', 999999)");
    EXPECT_EQ(instances("Pet"), 0u);
    // Values of the objects an UPDATE did not reach stay as they were.
    refuse("UPDATE Person SET age = 1 WHERE name = 5");
    // An age of 1 would also reveal the first row of the refused INSERT at the top of this test.
    EXPECT_EQ(names("SELECT name FROM Person WHERE age = 1"), std::vector<std::string>{});
}

// Takes the connection through two states, nothing open and then version access, and checks in
// each which statements are refused and with which status.
TEST_F(SqlExecutor, ReadingNeedsAccessAndWritingATransaction) {
    // Ends the transaction the fixture opened. The commit also keeps the four persons, which
    // version access reads below.
    ASSERT_TRUE(bv::commitTransaction(*connection_, nullptr, nullptr).ok());
    SqlError e = refuse("SELECT * FROM Person");
    EXPECT_EQ(e.status, bv::Status::NOTRANORVERSION);
    // The text of the statement is not at fault, so there is no token to point to.
    EXPECT_FALSE(e.located);
    e = refuse("INSERT INTO Person (age) VALUES (1)");
    EXPECT_EQ(e.status, bv::Status::NOTRANS);
    ASSERT_TRUE(bv::startVersionAccess(*connection_, nullptr).ok());
    EXPECT_EQ(run("SELECT * FROM Person").rows.size(), 4u);
    // Under version access a write has its own status, distinct from the one given when no
    // transaction is open at all.
    EXPECT_EQ(refuse("DELETE FROM Person").status, bv::Status::VERSIONMODE);
    ASSERT_TRUE(bv::endVersionAccess(*connection_).ok());
}

// Classes N (a NaN among numbers) and L (integers no double holds, beside reals), each case run by
// the scan, then through indexes in memory, then through indexes in the table: every path finds
// the same rows in the same order.
class SqlNumbers : public SqlFixture {
protected:
    // Fills N with numbers that literals can write, then replaces some of them with NaN through
    // set.
    void SetUp() override {
        SqlFixture::SetUp();
        run("CREATE CLASS N (name STRING, d DOUBLE, dl DOUBLE_LIST)");
        // The zeros of b and f, the 0 in a's list and the one in b's list are placeholders that
        // are overwritten below. Afterwards d is NaN for b and f, a's list is {1, NaN} and b's is
        // {NaN}, while e and f keep empty lists.
        run("INSERT INTO N VALUES ('a', 3, {1, 0}), ('b', 0, {0}), ('c', 1, {1, 2}), ('d', 2, {1}), ('e', -1, {}),"
            " ('f', 0, {})");
        const double nan = std::nan("");
        Value v;
        ASSERT_TRUE(Value::real(BV_DOUBLE, nan, v).ok());
        set("N", "b", "d", v);
        set("N", "f", "d", v);
        ASSERT_TRUE(Value::reals(BV_DOUBLE_LIST, {1, nan}, v).ok());
        set("N", "a", "dl", v);
        ASSERT_TRUE(Value::reals(BV_DOUBLE_LIST, {nan}, v).ok());
        set("N", "b", "dl", v);
        run("CREATE CLASS L (name STRING, l LONG, d DOUBLE)");
        // p holds 2^53 + 1, which a double would round to q's 2^53; r and s are the two largest
        // 64-bit integers, which would both round to 2^63. Any comparison that goes through a
        // double therefore confuses rows that differ. The digits of t are out of range on their
        // own and fit only together with the minus sign.
        run("INSERT INTO L VALUES ('p', 9007199254740993, 9007199254740992.0), ('q', 9007199254740992, 0),"
            " ('r', 9223372036854775807, 0), ('s', 9223372036854775806, 0), ('t', -9223372036854775808, 0),"
            " ('u', 0, 0.5)");
    }

    // Sets an attribute of the object of class cls named name, for values no literal writes.
    void set(const char *cls, const char *name, const char *attribute, const Value &v) {
        // The name must be unique in the class, since the value goes to the single object found.
        const bv::sql::ExecResult found = run(std::string("SELECT OID FROM ") + cls + " WHERE name = '" + name + "'");
        ASSERT_EQ(found.objects.size(), 1u);
        bv::Database *db = nullptr;
        // Writes straight to the model, past the SQL layer, which needs the open transaction. The
        // attribute is looked up by name in cls to get the identifier that setValue takes.
        ASSERT_TRUE(connection_->writeView(db).ok());
        const bv::ClassDef *c = db->schema.findClass(cls);
        ASSERT_TRUE(db->setValue(found.objects[0], db->schema.findClassAttribute(c->id, attribute)->id, v).ok());
    }

    // Joins the names into one string. They are single letters here, so "bfecda" stands for six
    // rows in that order, and an empty string for no rows.
    std::string names(const std::string &query) {
        std::string out;
        for (const auto &row : run(query).rows) out += row.at(0).asText();
        return out;
    }
};

// Sorting and comparing treat NaN differently, which an index has to respect: ORDER BY d puts b
// and f first, before e (-1), but d < 100 must leave them out. For the large integers, l >= 2^63
// must find nothing, although r would match if it were rounded to a double.
TEST_F(SqlNumbers, NumbersCompareAndSortAsTheyAreWithOrWithoutAnIndex) {
    struct Case {
        const char *query;
        const char *names;
    } cases[] = {
        // NaN sorts before every number, and DESC is the reverse (ties keep identifier order).
        {"SELECT name FROM N ORDER BY d", "bfecda"},
        {"SELECT name FROM N ORDER BY d DESC", "adcebf"},
        {"SELECT name FROM N ORDER BY d DESC, name DESC", "adcefb"},
        {"SELECT name FROM N WHERE d > 0 ORDER BY d DESC", "adc"},
        // Lists element by element, in that order: {} {NaN} {1} {1, NaN} {1, 2}.
        {"SELECT name FROM N ORDER BY dl", "efbdac"},
        {"SELECT name FROM N ORDER BY dl DESC", "cadbef"},
        // NaN meets no comparison with a number but <>.
        {"SELECT name FROM N WHERE d = 5", ""},
        {"SELECT name FROM N WHERE d >= -100", "acde"},
        {"SELECT name FROM N WHERE d < 100", "acde"},
        {"SELECT name FROM N WHERE d <= 1 AND d >= 1", "c"},
        {"SELECT name FROM N WHERE d >= 5 AND d <= 3", ""},
        {"SELECT name FROM N WHERE 1 < d", "ad"},
        {"SELECT name FROM N WHERE d <> 1", "abdef"},
        {"SELECT name FROM N WHERE NOT (d = 1)", "abdef"},
        {"SELECT name FROM N WHERE d = d", "acde"},
        {"SELECT name FROM N WHERE d <> d", "bf"},
        {"SELECT name FROM N WHERE d + 0 > -100", "acde"},
        // An integer against a real, exactly: 9007199254740992.0 is 2^53, 9.2233720368547758e18
        // is 2^63, and a real literal is the nearest double (9007199254740993.0 is 2^53 too).
        {"SELECT name FROM L WHERE l = 9007199254740992.0", "q"},
        {"SELECT name FROM L WHERE l > 9007199254740992.0", "prs"},
        {"SELECT name FROM L WHERE 9007199254740992.0 < l", "prs"},
        {"SELECT name FROM L WHERE l < 9007199254740993.0", "tu"},
        {"SELECT name FROM L WHERE l <= 9007199254740993.0", "qtu"},
        {"SELECT name FROM L WHERE l >= 9.2233720368547758e18", ""},
        {"SELECT name FROM L WHERE l < 9.2233720368547758e18", "pqrstu"},
        {"SELECT name FROM L WHERE l >= -9.2233720368547758e18", "pqrstu"},
        {"SELECT name FROM L WHERE l > -9.2233720368547758e18", "pqrsu"},
        {"SELECT name FROM L WHERE l <= -9.2233720368547758e18", "t"},
        {"SELECT name FROM L WHERE l > 1e300 OR l < -1e300", ""},
        {"SELECT name FROM L WHERE l > -0.5 AND l < 0.5", "u"},
        {"SELECT name FROM L WHERE l = 0.5", ""},
        {"SELECT name FROM L WHERE d = 9007199254740993", ""},
        {"SELECT name FROM L WHERE d = 9007199254740992", "p"},
        {"SELECT name FROM L WHERE d < 9007199254740993 AND d > 9007199254740991", "p"},
        {"SELECT name FROM L ORDER BY l DESC", "rspqut"},
    };
    // The indexes cover d of N and both numbers of L. There is none on the list attribute dl, so
    // the queries sorted by it check only that the other indexes do not disturb them.
    const char *const indexes[] = {"CREATE INDEX nd ON N (d)", "CREATE INDEX ll ON L (l)",
                                   "CREATE INDEX ld ON L (d)"};
    const char *const paths[] = {"by the scan", "through indexes in memory", "through indexes in the table"};
    // The passes have to run in this order, because each keeps the state of the one before:
    // nothing removes the indexes once they are made.
    for (int path = 0; path < 3; ++path) {
        SCOPED_TRACE(paths[path]);
        if (path == 1) {
            for (const char *index : indexes) run(index);
        } else if (path == 2) {
            // The indexes of the second pass were made in the transaction still open; the commit
            // stores them, and the new transaction then reads them from there.
            ASSERT_TRUE(bv::commitTransaction(*connection_, nullptr, nullptr).ok());
            ASSERT_TRUE(bv::startTransaction(*connection_, 0).ok());
        }
        for (const Case &c : cases) {
            SCOPED_TRACE(c.query);
            EXPECT_EQ(names(c.query), c.names);
        }
    }
}

// Rows (1, 0) and (10, 2); each statement runs on them by the scan and then through an index on x,
// and gives the same rows, counts and errors both ways: an AND chain tests its terms without
// arithmetic (which cannot fail) first, the others only for the objects that pass them.
TEST_F(SqlExecutor, AnIndexChangesNoResultAndNoError) {
    // The zero in the first row makes 10 / y fail there and nowhere else, and y times the largest
    // integer overflows only in the second row, where y is 2. Whether a case fails thus tells
    // which rows its arithmetic was tried on.
    run("CREATE CLASS T (x INTEGER, y LONG)");
    run("INSERT INTO T VALUES (1, 0), (10, 2)");
    // Each case below ends with an abort, so the class and its rows must be committed first or the
    // first abort would take them away.
    ASSERT_TRUE(bv::commitTransaction(*connection_, nullptr, nullptr).ok());
    // Beginnings of the expected error texts; each case appends the position of its operator. In
    // WHERE 10 / y after SELECT x FROM T, the slash is character 26.
    const std::string byZero = "error " + std::to_string(BRENVIK_DIVISION_BY_ZERO) + " at 1:";
    const std::string overflow = "error " + std::to_string(BRENVIK_INVALID_NUM_VALUE) + " at 1:";
    struct Case {
        const char *statement;
        std::string outcome;  // the result and the rows after it, or the error's status and position
    } cases[] = {
        {"SELECT x, y FROM T WHERE 10 / y > 0 AND x > 5", "1 object selected: 10 2 | 1 0 10 2"},
        {"SELECT x, y FROM T WHERE x > 5 AND 10 / y > 0", "1 object selected: 10 2 | 1 0 10 2"},
        {"SELECT x FROM T WHERE 10 / y > 0 AND 5 < x", "1 object selected: 10 | 1 0 10 2"},
        {"SELECT x FROM T WHERE (10 / y > 0 OR x = 1) AND x = 10", "1 object selected: 10 | 1 0 10 2"},
        {"SELECT x FROM T WHERE NOT (10 / y = 0) AND x > 1", "1 object selected: 10 | 1 0 10 2"},
        {"SELECT x FROM T WHERE x > 0 AND (10 / y > 0 AND x > 5)", "1 object selected: 10 | 1 0 10 2"},
        {"SELECT x FROM T WHERE y * 9223372036854775807 > 0 AND x < 5", "0 objects selected: | 1 0 10 2"},
        // Every AND chain tests its terms without arithmetic first, wherever it stands.
        {"SELECT x FROM T WHERE NOT (10 / y = 0 AND x > 5)", "2 objects selected: 1 10 | 1 0 10 2"},
        {"SELECT x FROM T WHERE 10 / y > 0 AND y > x", "0 objects selected: | 1 0 10 2"},
        {"DELETE FROM T WHERE 10 / y = 5 AND x >= 10", "1 object removed: | 1 0"},
        {"UPDATE T SET y = 3 WHERE 10 / y > 1 AND x = 10", "1 object updated: | 1 0 10 3"},
        // A row that passes every comparison of a column with a constant fails the rest.
        {"SELECT x FROM T WHERE 10 / y > 0 AND x < 5", byZero + "26"},
        {"DELETE FROM T WHERE 10 / y = 5 AND x >= 1", byZero + "24"},
        {"SELECT x FROM T WHERE y * 9223372036854775807 > 0 AND x > 5", overflow + "25"},
        {"SELECT x FROM T WHERE x > 5 AND y > 0 AND 10 / (y - 2) = 0", byZero + "46"},
        {"SELECT x FROM T WHERE 10 / y > 0 OR x > 5", byZero + "26"},
    };
    // Puts an outcome into one string, so that results and errors can stand in the same table. It
    // calls the executor directly because run and refuse each expect one kind of outcome.
    auto outcome = [&](const char *statement) {
        bv::sql::ExecResult result;
        bv::sql::SqlError error;
        if (!bv::sql::execute(*connection_, statement, true, result, error)) {
            // An error ends the text here, without the rows of the table.
            return "error " + std::to_string(bv::code(error.status, 1)) + " at " +
                   std::to_string(error.at.line) + ":" + std::to_string(error.at.position);
        }
        // Example: DELETE with 10 / y = 5 AND x >= 10 tests x first, so only (10, 2) is divided,
        // 10 / 2 is 5, and the text is the message, a bar and the remaining row: "1 object
        // removed: | 1 0".
        std::string out = result.message + ":";
        for (const auto &row : result.rows)
            for (const Value &v : row) out += " " + v.toText();
        out += " |";
        // Read in the same transaction as the statement, so its changes show before they are
        // aborted.
        for (const auto &row : run("SELECT x, y FROM T").rows)
            for (const Value &v : row) out += " " + v.toText();
        return out;
    };
    // The scan has to come first: the index made for the second round is never removed.
    for (const bool indexed : {false, true}) {
        SCOPED_TRACE(indexed ? "through an index" : "by the scan");
        if (indexed) {
            // No transaction is open between cases, so the index gets its own. It is committed
            // because the abort after each case would otherwise undo it.
            ASSERT_TRUE(bv::startTransaction(*connection_, 0).ok());
            run("CREATE INDEX tx ON T (x)");
            ASSERT_TRUE(bv::commitTransaction(*connection_, nullptr, nullptr).ok());
        }
        for (const Case &c : cases) {
            SCOPED_TRACE(c.statement);
            ASSERT_TRUE(bv::startTransaction(*connection_, 0).ok());
            EXPECT_EQ(outcome(c.statement), c.outcome);
            // Puts back the two rows, so that the next case starts from the same table whatever
            // this one deleted or updated.
            ASSERT_TRUE(bv::abortTransaction(*connection_).ok());
        }
    }
}

// The same matching as in the test of likeMatch below, but through a whole query, with names of
// two, five and two bytes that are one, three and two characters long.
TEST_F(SqlExecutor, LikeCountsCharactersOfUtf8Texts) {
    // The last name is not valid UTF-8 and is stored all the same; each of its bytes counts as one
    // character, so the pattern of two underscores finds it.
    run("INSERT INTO Person (name) VALUES ('\xc3\xa9'), ('\xc3\x86r\xc3\xb8'), ('\xff\xfe')");
    struct Case {
        const char *pattern;
        std::vector<std::string> names;
    } cases[] = {
        {"_", {"\xc3\xa9"}},
        {"__", {"\xff\xfe"}},
        {"_r\xc3\xb8", {"\xc3\x86r\xc3\xb8"}},
        {"___", {"Ann", "Bob", "Cid", "Dee", "\xc3\x86r\xc3\xb8"}},
        {"%\xb8", {}},
    };
    // The last pattern ends in the second byte of the letter that ends one of the names. It must
    // find nothing, because a match may not begin in the middle of a character.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.pattern);
        // The pattern is placed between quotes as it is, so a case must not contain a single
        // quote.
        EXPECT_EQ(names(std::string("SELECT name FROM Person WHERE name LIKE '") + c.pattern + "'"), c.names);
    }
}

// Needs no fixture, since the matcher works on the two texts alone. The pattern must cover the
// whole text: "a_" does not match "abc" because the c is left over.
TEST(SqlLike, PatternsMatchAsInSql) {
    struct Case {
        const char *text, *pattern;
        bool match;
    } cases[] = {
        {"", "", true},          {"", "%", true},         {"a", "", false},      {"abc", "abc", true},
        {"abc", "a%", true},     {"abc", "%c", true},     {"abc", "%b%", true},  {"abc", "a_c", true},
        {"abc", "a_", false},    {"abc", "%%%", true},    {"aXbXc", "a%b%c", true}, {"abcb", "%b", true},
        {"abc", "%d%", false},   {"mississippi", "m%iss%pi", true},
        // '%' and '_' in the text are characters like any other: the pattern's wildcards match
        // them wherever they stand, at the start, in the middle and at the end.
        {"50%off", "50%", true}, {"a%c", "a%", true},     {"%", "%", true},       {"%", "_", true},
        {"%ab", "%b", true},     {"%ab", "%%b", true},   {"a%", "%%", true},     {"ab%", "%_", true},
        {"a%b", "a%b", true},    {"a%b", "a_b", true},   {"_x", "_x", true},     {"a_b", "a%_b", true},
        {"abc", "a%%c", true},   {"a%c", "a%%%c", true}, {"%_", "%_", true},     {"50%off", "%f", true},
        {"a%c", "a%d", false},   {"50%off", "%of", false}, {"a%", "a%__", false}, {"%", "", false},
        {"", "_", false},        {"\\ax", "\\_x", true},  // no escape character
        // '_' is one character of UTF-8, of one to four bytes; a byte that starts no valid
        // character (a stray continuation, a cut or overlong form, a surrogate, above U+10FFFF)
        // is one character of its own. Other characters match the same bytes.
        {"\xc3\xa9", "_", true},            {"\xc3\xa9", "__", false},
        {"\xc3\x86r\xc3\xb8", "_r\xc3\xb8", true}, {"\xc3\x86r\xc3\xb8", "_r_", true},
        {"\xe6\x97\xa5\xe6\x9c\xac\xe8\xaa\x9e", "_\xe6\x9c\xac_", true},
        {"\xf0\x9f\x98\x80", "_", true},   {"\xf0\x9f\x98\x80x", "%_x", true},
        {"\xff\xfe", "__", true},           {"\xff", "_", true},
        {"\xc3", "_", true},                 {"\xc3x", "__", true},
        {"\xe6\x97", "__", true},           {"\xc0\xaf", "__", true},
        {"\xed\xa0\x80", "___", true},      {"\xf4\x90\x80\x80", "____", true},
        {"\xa9\xa9", "__", true},           {"x\xc3\xa9", "%\xc3\xa9", true},
        {"\xc3\xa9", "%\xa9", false},       {"x\xa9", "%\xa9", true},
        {"\xc3\xa9\xc3\xa9", "%\xc3\xa9_", true}, {"a\xc3\xa9" "b", "a%_b", true},
    };
    // Some cases need a second try after a first fit: for "abcb" and "%b" the b in the middle
    // matches but leaves text over, so the percent sign must stretch to the last b. In the final
    // case the literal is split before "b" because C++ would read that letter as a further
    // hexadecimal digit of the escape.
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.text) + " LIKE " + c.pattern);
        EXPECT_EQ(bv::sql::likeMatch(c.text, c.pattern), c.match);
    }
}
