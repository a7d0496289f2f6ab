// Schema and objects: lookups, inheritance, successors with positions and inverses, removal,
// selections, printout.
#include <cstdio>

#include "engine_fixture.h"
#include "selections.h"
#include "streams.h"

namespace {

// Person <- Employee; Company; employs: Company -> Person (many), inverse employer: Person ->
// Company (one).
class ObjectsTest : public ::testing::Test {
protected:
    // Setup runs before each test, and a fatal assertion here keeps the test body from running.
    // The inverse is declared before any successor exists, so links made in the tests are kept on
    // both sides from the start.
    void SetUp() override {
        ASSERT_TRUE(db.createClass("Person", 0, person).ok());
        // The flag `true` makes `name` an entry point, the kind of attribute `entryPointMatches`
        // searches. `age` and `salary` are added with `false`.
        ASSERT_TRUE(db.addAttribute(person, "name", BV_STRING, bv::Value(), true, name).ok());
        bv::Value seven;
        ASSERT_TRUE(bv::Value::integer(BV_INTEGER, 7, seven).ok());
        // The default of 7 is what `getValue` and the printout report for a Person that has no age
        // of its own.
        ASSERT_TRUE(db.addAttribute(person, "age", BV_INTEGER, seven, false, age).ok());
        ASSERT_TRUE(db.createClass("Employee", person, employee).ok());
        ASSERT_TRUE(db.addAttribute(employee, "salary", BV_DOUBLE, bv::Value(), false, salary).ok());
        ASSERT_TRUE(db.createClass("Company", 0, company).ok());
        ASSERT_TRUE(db.addRelationship(company, "employs", person, bv::Cardinality::Many, employs).ok());
        ASSERT_TRUE(db.addRelationship(person, "employer", company, bv::Cardinality::One, employer).ok());
        ASSERT_TRUE(db.setInverse(employs, employer).ok());
        // Objects are created after the attributes because a class with instances refuses new ones
        // (CLASSWITHINSTANCES).
        ASSERT_TRUE(db.createObject(company, acme).ok());
        // `p1` receives the first of three consecutive identifiers; the tests reach the others as
        // `p1 + 1` and `p1 + 2`.
        ASSERT_TRUE(db.createObjects(person, 3, p1).ok());
        ASSERT_TRUE(db.createObject(employee, e1).ok());
    }

    // Returns a copy, so a result does not change with later edits to the database. The check is
    // an EXPECT because a fatal ASSERT returns without a value and cannot be used in a function
    // that returns one. A failed lookup that leaves the pointer null yields an empty list, but the
    // test is already marked as failed.
    std::vector<bv::ObjectId> successorsOf(bv::ObjectId obj, bv::ObjectId rel) {
        const std::vector<bv::ObjectId> *list = nullptr;
        EXPECT_TRUE(db.successors(obj, rel, list).ok());
        return list ? *list : std::vector<bv::ObjectId>{};
    }

    bv::Database db;
    bv::ObjectId person = 0, employee = 0, company = 0, name = 0, age = 0, salary = 0;
    bv::ObjectId employs = 0, employer = 0, acme = 0, p1 = 0, e1 = 0;
};

TEST_F(ObjectsTest, SchemaLookupsAndInheritance) {
    bv::ObjectId id = 0;
    // A bare name is enough while a single class defines it; `Person.age` below shows the
    // qualified form.
    EXPECT_TRUE(db.schema.attributeByName("salary", id).ok());
    EXPECT_EQ(id, salary);
    EXPECT_TRUE(db.schema.attributeByName("Person.age", id).ok());
    EXPECT_EQ(id, age);
    EXPECT_TRUE(db.schema.classAttribute(employee, "age", id).ok()) << "inherited";
    EXPECT_EQ(id, age);
    // NOSUCHCLASSATT means the attribute exists but not on this class, NOSUCHATT that no class has
    // it. `salary` belongs to Employee, and a superclass does not see the attributes of its
    // subclasses. Relationships make the same distinction.
    EXPECT_STATUS(db.schema.classAttribute(person, "salary", id), NOSUCHCLASSATT);
    EXPECT_STATUS(db.schema.classAttribute(person, "nothing", id), NOSUCHATT);  // on no class
    EXPECT_STATUS(db.schema.classRelationship(person, "employs", id), NOSUCHCLASSREL);
    EXPECT_STATUS(db.schema.classRelationship(person, "nothing", id), NOSUCHREL);  // on no class
    EXPECT_STATUS(db.schema.attributeByName("nothing", id), NOSUCHATT);
    EXPECT_STATUS(db.schema.attributeByName("Person.nothing", id), NOSUCHATT);
    EXPECT_STATUS(db.schema.attributeByName("Person.salary", id), NOSUCHCLASSATT);
    EXPECT_STATUS(db.schema.relationshipByName("nothing", id), NOSUCHREL);
    EXPECT_STATUS(db.schema.classByName("Nothing", id), NOSUCHCLASS);
    // Inherited attributes come first, followed by the class's own.
    EXPECT_EQ(db.schema.findClass(employee)->attributes, (std::vector<bv::ObjectId>{name, age, salary}));
    // `employs` is declared to lead to Person, yet it is reported for Employee, so targets are
    // matched through superclasses too.
    EXPECT_EQ(db.schema.inverseRelationshipsOf(employee), std::vector<bv::ObjectId>{employs});

    bv::ObjectId other = 0, dup = 0;
    ASSERT_TRUE(db.createClass("Other", 0, other).ok());
    // A second class with a `name` makes the bare name ambiguous for the lookup that follows.
    ASSERT_TRUE(db.addAttribute(other, "name", BV_TEXT, bv::Value(), false, dup).ok());
    EXPECT_STATUS(db.schema.attributeByName("name", id), AMBIGUOUS_IDENTIFIER);
    EXPECT_STATUS(db.createClass("Person", 0, id), CLASSEXISTS);
    EXPECT_STATUS(db.addAttribute(other, "name", BV_STRING, bv::Value(), false, id), MULTIPLYDEFINEDPROP);
    // Employee already has the instance `e1`. The class `Other` used around this line has none, so
    // its failures come from the name or type alone.
    EXPECT_STATUS(db.addAttribute(employee, "x", BV_INTEGER, bv::Value(), false, id), CLASSWITHINSTANCES);
    EXPECT_STATUS(db.addAttribute(other, "arr", BV_DOUBLE_ARRAY, bv::Value(), false, id), INVALATTTYPE);
    // The same integer type is accepted for `age`; here the entry point flag is what makes it
    // invalid.
    EXPECT_STATUS(db.addAttribute(other, "ep", BV_INTEGER, bv::Value(), true, id), INVALATTTYPE);

    bool is = false;
    ASSERT_TRUE(db.isInstanceOf(e1, person, is).ok());
    EXPECT_TRUE(is);
    ASSERT_TRUE(db.isInstanceOf(p1, employee, is).ok());
    EXPECT_FALSE(is);
    // An attribute identifier is known to the database but is not a class, and is reported as
    // such.
    EXPECT_STATUS(db.isInstanceOf(p1, name, is), NOSUCHCLASS);
    // Schema objects share the identifier space with ordinary ones, so asking for the class of a
    // class gives its own status instead of OBJECTNOTFOUND.
    EXPECT_STATUS(db.classOf(person, id), METASCHEMAOBJECT);
    EXPECT_STATUS(db.classOf(0, id), OBJECTNOTFOUND);
    std::vector<bv::ObjectId> all;
    // The flag includes instances of subclasses, which is how `e1` gets into the list.
    ASSERT_TRUE(db.instances(person, true, all).ok());
    EXPECT_EQ(all, (std::vector<bv::ObjectId>{p1, p1 + 1, p1 + 2, e1}));
    ASSERT_TRUE(db.instances(person, false, all).ok());
    // The vector still held four entries from the call above; a size of 3 shows that the result
    // replaces the old content and is not appended to it.
    EXPECT_EQ(all.size(), 3u);
}

TEST_F(ObjectsTest, IndexesCheckTheirCriteriaAndCountEntries) {
    bv::ObjectId index = 0;
    // The last number of each criterion is the order: 0 and 1 are accepted here, while 2 is
    // refused below.
    ASSERT_TRUE(db.createIndex("byName", {person}, {{name, 0, 0, 0}, {age, 0, 0, 1}}, index).ok());
    EXPECT_EQ(db.schema.findIndex(index)->criteria[1].type, BV_INTEGER);
    // Three Person objects and one Employee make four entries, although none of them has been
    // given a name or an age.
    EXPECT_EQ(db.indexEntryCount(*db.schema.findIndex(index)), 4u);
    bv::ObjectId id = 0;
    EXPECT_STATUS(db.createIndex("byName", {person}, {{name, 0, 0, 0}}, id), INDEXEXISTS);
    // Both ends of the criteria count are checked: none is refused, and so are five.
    EXPECT_STATUS(db.createIndex("none", {person}, {}, id), INVALCRITERIANB);
    EXPECT_STATUS(db.createIndex("five", {person}, std::vector<bv::IndexCriterionDef>(5, {name, 0, 0, 0}), id),
                  INVALCRITERIANB);
    // Company has no `name`, so the criterion does not fit the class. An index over no class at
    // all gets the same status below.
    EXPECT_STATUS(db.createIndex("cls", {company}, {{name, 0, 0, 0}}, id), INVALCRITERIACLASS);
    EXPECT_STATUS(db.createIndex("ord", {person}, {{name, 0, 0, 2}}, id), INVALCRITERIAORDER);
    EXPECT_STATUS(db.createIndex("nocls", {}, {{name, 0, 0, 0}}, id), INVALCRITERIACLASS);
}

TEST_F(ObjectsTest, ValuesDefaultsAndConversion) {
    const bv::Value *v = nullptr;
    bool isDefault = false;
    ASSERT_TRUE(db.getValue(p1, age, v, &isDefault).ok());
    EXPECT_TRUE(isDefault);
    EXPECT_EQ(v->asInteger(), 7);
    ASSERT_TRUE(db.getValue(p1, name, v, &isDefault).ok());
    EXPECT_EQ(v->asText(), "");
    bv::Value x;
    // Conversion drops the fraction: 41.9 is stored as 41, not rounded to 42.
    ASSERT_TRUE(bv::Value::real(BV_DOUBLE, 41.9, x).ok());
    ASSERT_TRUE(db.setValue(p1, age, x).ok()) << "a double is stored in an integer attribute by conversion";
    ASSERT_TRUE(db.getValue(p1, age, v, &isDefault).ok());
    EXPECT_EQ(v->type(), BV_INTEGER);
    EXPECT_EQ(v->asInteger(), 41);
    EXPECT_FALSE(isDefault);
    // Text is not parsed into a number, even when it consists of digits.
    ASSERT_TRUE(bv::Value::text(BV_STRING, "41", x).ok());
    EXPECT_STATUS(db.setValue(p1, age, x), INCOMPTYPE);
    // The value is also of the wrong type for a double attribute, so this status shows that
    // membership in the class is checked before the type.
    EXPECT_STATUS(db.setValue(p1, salary, x), NOSUCHCLASSATT);
    EXPECT_STATUS(db.getValue(p1, person, v, nullptr), NOSUCHATT);
    // A null value is not stored as such: it removes the object's own value, and reading gives 7
    // again.
    ASSERT_TRUE(db.setValue(p1, age, bv::Value()).ok());
    ASSERT_TRUE(db.getValue(p1, age, v, &isDefault).ok());
    EXPECT_TRUE(isDefault) << "null clears back to the default";
}

// Lists held by objects of a class Holder: a value of the attribute's own type is moved in, not
// copied, and elements are spliced into the list where it is held.
TEST_F(ObjectsTest, ListsAreMovedInAndSplicedWhereTheyAreHeld) {
    bv::ObjectId holder = 0, reals = 0, shorts = 0, texts = 0, h = 0, other = 0;
    ASSERT_TRUE(db.createClass("Holder", 0, holder).ok());
    ASSERT_TRUE(db.addAttribute(holder, "reals", BV_DOUBLE_LIST, bv::Value(), false, reals).ok());
    bv::Value defaults;
    ASSERT_TRUE(bv::Value::integers(BV_SHORT_LIST, {1, 2}, defaults).ok());
    ASSERT_TRUE(db.addAttribute(holder, "shorts", BV_SHORT_LIST, defaults, false, shorts).ok());
    ASSERT_TRUE(db.addAttribute(holder, "texts", BV_STRING_LIST, bv::Value(), false, texts).ok());
    ASSERT_TRUE(db.createObject(holder, h).ok());
    ASSERT_TRUE(db.createObject(holder, other).ok());
    const bv::Value *v = nullptr;
    bool isDefault = false;

    bv::Value list;
    ASSERT_TRUE(bv::Value::reals(BV_DOUBLE_LIST, {1.5, 2.5, 3.5}, list).ok());
    // The address of the buffer is noted before the move. Moving a vector hands over its buffer,
    // while a copy would have one at a different address, so comparing addresses tells the two
    // apart.
    const double *elements = list.asReals().data();
    ASSERT_TRUE(db.setValue(h, reals, std::move(list)).ok());
    ASSERT_TRUE(db.getValue(h, reals, v, nullptr).ok());
    EXPECT_EQ(v->asReals().data(), elements) << "the list given is the one held";
    bv::Value one;
    ASSERT_TRUE(bv::Value::reals(BV_DOUBLE_LIST, {9}, one).ok());
    // With `insert` false the elements overwrite from the offset on: 2.5 at offset 1 becomes 9.
    // The length stays 3, so the buffer need not grow and the address can be compared again.
    ASSERT_TRUE(db.spliceValue(h, reals, 1, one, false).ok());
    ASSERT_TRUE(db.getValue(h, reals, v, nullptr).ok());
    EXPECT_EQ(v->asReals(), (std::vector<double>{1.5, 9, 3.5}));
    EXPECT_EQ(v->asReals().data(), elements) << "overwritten where it is held";

    // Into the default list of an object without a value of its own: {first, elements, insert,
    // status, the list afterwards, whether it is still the default}. A failure changes nothing.
    bv::Value fives, wide, realElements;
    ASSERT_TRUE(bv::Value::integers(BV_SHORT_LIST, {5}, fives).ok());
    // 70000 does not fit a short. The list type itself is acceptable for a short list, so the
    // failure depends on the value.
    ASSERT_TRUE(bv::Value::integers(BV_INTEGER_LIST, {70000}, wide).ok());
    // Unlike the single double stored in `age` above, a list of reals is not converted for an
    // integer list, even though 5 is a whole number.
    ASSERT_TRUE(bv::Value::reals(BV_DOUBLE_LIST, {5}, realElements).ok());
    // The rows build on each other, since all of them act on the same object. Offset 3 is past the
    // end of {1, 2} and fails, but offset 2 equals the length and appends, even without `insert`,
    // giving {1, 2, 5}. Inserting at 0 then gives {5, 1, 2, 5}. In the last row offset 4 is again
    // the length, so that failure comes from the value and not the offset.
    const struct {
        size_t first;
        const bv::Value &elements;
        bool insert;
        bv::Status status;
        std::vector<int64_t> after;
        bool stillDefault;
    } steps[] = {
        {3, fives, false, bv::Status::INVALLISTOFFSET, {1, 2}, true},
        {0, wide, false, bv::Status::EXCEEDSLIMIT, {1, 2}, true},
        {0, realElements, false, bv::Status::INCOMPTYPE, {1, 2}, true},
        {2, fives, false, bv::Status::SUCCESS, {1, 2, 5}, false},
        {0, fives, true, bv::Status::SUCCESS, {5, 1, 2, 5}, false},
        {4, wide, true, bv::Status::EXCEEDSLIMIT, {5, 1, 2, 5}, false},
    };
    for (const auto &step : steps) {
        EXPECT_EQ(db.spliceValue(h, shorts, step.first, step.elements, step.insert).status(), step.status)
            << "at " << step.first;
        // The value is fetched anew after each step, whether the splice succeeded or not, because
        // a failed step must leave both the list and its default state as they were.
        ASSERT_TRUE(db.getValue(h, shorts, v, &isDefault).ok());
        EXPECT_EQ(v->asIntegers(), step.after) << "at " << step.first;
        EXPECT_EQ(isDefault, step.stillDefault) << "at " << step.first;
    }
    // `other` still reads the shared default, so the first successful splice must have given `h` a
    // list of its own.
    ASSERT_TRUE(db.getValue(other, shorts, v, &isDefault).ok());
    EXPECT_EQ(v->asIntegers(), (std::vector<int64_t>{1, 2})) << "the default itself is unchanged";

    bv::Value a, b;
    ASSERT_TRUE(bv::Value::texts(BV_STRING_LIST, {"a"}, a).ok());
    ASSERT_TRUE(bv::Value::texts(BV_STRING_LIST, {"b"}, b).ok());
    // `texts` has neither a default nor a value here, so splicing at offset 0 starts a new list.
    // The insert that follows puts "b" in front of "a".
    ASSERT_TRUE(db.spliceValue(h, texts, 0, a, false).ok());
    ASSERT_TRUE(db.spliceValue(h, texts, 0, b, true).ok());
    ASSERT_TRUE(db.getValue(h, texts, v, nullptr).ok());
    EXPECT_EQ(v->asTexts(), (std::vector<std::string>{"b", "a"}));
    // `age` holds a single integer, not a list. In the next check the attribute is a list, but it
    // belongs to Holder and not to Person.
    EXPECT_STATUS(db.spliceValue(p1, age, 0, fives, false), INVALTYPE);
    EXPECT_STATUS(db.spliceValue(p1, reals, 0, one, false), NOSUCHCLASSATT);
}

TEST_F(ObjectsTest, SuccessorPositionsInversesAndCardinality) {
    const bv::ObjectId a = p1, b = p1 + 1, c = p1 + 2;
    // The list grows as {a}, {b, a}, {b, c, a}, {b, c, a, e1}. The last argument names the
    // neighbour for BV_AFTER and is 0 for the other positions.
    ASSERT_TRUE(db.addSuccessor(acme, employs, a, BV_APPEND, 0).ok());
    ASSERT_TRUE(db.addSuccessor(acme, employs, b, BV_FIRST, 0).ok());
    ASSERT_TRUE(db.addSuccessor(acme, employs, c, BV_AFTER, b).ok());
    ASSERT_TRUE(db.addSuccessor(acme, employs, e1, BV_AFTER, a).ok()) << "a subclass instance fits";
    EXPECT_EQ(successorsOf(acme, employs), (std::vector<bv::ObjectId>{b, c, a, e1}));
    EXPECT_EQ(successorsOf(a, employer), std::vector<bv::ObjectId>{acme}) << "the inverse follows";
    std::vector<bv::ObjectId> preds;
    ASSERT_TRUE(db.predecessors(a, employs, preds).ok());
    EXPECT_EQ(preds, std::vector<bv::ObjectId>{acme});

    EXPECT_STATUS(db.addSuccessor(acme, employs, a, BV_APPEND, 0), ALREADYSUCC);
    // `acme` is a Company, while `employs` leads to Person.
    EXPECT_STATUS(db.addSuccessor(acme, employs, acme, BV_APPEND, 0), INVALDESTINATION);
    // This link was made from the other side by the first add. The duplicate is reported as such,
    // ahead of the limit of one employer.
    EXPECT_STATUS(db.addSuccessor(a, employer, acme, BV_APPEND, 0), ALREADYSUCC);
    bv::ObjectId other = 0, d = 0;
    ASSERT_TRUE(db.createObject(company, other).ok());
    // `employs` itself allows many successors; the limit comes from its inverse, so an add has to
    // check the cardinality of both directions.
    EXPECT_STATUS(db.addSuccessor(other, employs, a, BV_APPEND, 0), INVALSUCCSNB);  // a has one employer
    EXPECT_STATUS(db.addSuccessor(a, employer, other, BV_APPEND, 0), INVALSUCCSNB);
    // `d` is a fresh Person without an employer, so the next three adds fail because of the
    // position arguments alone.
    ASSERT_TRUE(db.createObject(person, d).ok());
    EXPECT_STATUS(db.addSuccessor(acme, employs, d, BV_AFTER, 9999), NOSUCHSUCC);
    EXPECT_STATUS(db.addSuccessor(acme, employs, d, 0, 0), INVALARG);
    EXPECT_STATUS(db.addSuccessor(acme, employs, d, -1, 0), INVALARG);
    EXPECT_STATUS(db.addSuccessor(acme, employer, d, BV_APPEND, 0), NOSUCHCLASSREL);
    EXPECT_EQ(successorsOf(acme, employs).size(), 4u) << "failed adds change nothing";

    bv::ObjectId board = 0, members = 0, back = 0;
    ASSERT_TRUE(db.createClass("Board", 0, board).ok());
    ASSERT_TRUE(db.addRelationship(board, "members", employee, bv::Cardinality::Many, members).ok());
    ASSERT_TRUE(db.addRelationship(board, "back", company, bv::Cardinality::Many, back).ok());
    EXPECT_STATUS(db.setInverse(members, employer), INVALIREL);  // paired already, defined by Person
    EXPECT_STATUS(db.setInverse(members, back), INVALIREL);      // back is Board's, not Employee's
    EXPECT_STATUS(db.setInverse(members, members), INVALIREL);   // Board is not Employee

    // Removing through the inverse also takes `a` out of the company's list, and the remaining
    // entries keep their order.
    ASSERT_TRUE(db.removeSuccessor(a, employer, acme).ok());
    EXPECT_EQ(successorsOf(acme, employs), (std::vector<bv::ObjectId>{b, c, e1}));
    EXPECT_TRUE(successorsOf(a, employer).empty());
    EXPECT_STATUS(db.removeSuccessor(a, employer, acme), NOSUCHSUCC);
}

TEST_F(ObjectsTest, RemovalLeavesEveryListAndIdentifiersAreNotReused) {
    const bv::ObjectId a = p1, b = p1 + 1;
    ASSERT_TRUE(db.addSuccessor(acme, employs, a, BV_APPEND, 0).ok());
    ASSERT_TRUE(db.addSuccessor(acme, employs, b, BV_APPEND, 0).ok());
    // `a` is removed while it is a successor of `acme`, which must drop it. Further down `acme` is
    // removed as the source, and the inverse and predecessors of `b` must come out empty.
    ASSERT_TRUE(db.removeObject(a).ok());
    EXPECT_EQ(successorsOf(acme, employs), std::vector<bv::ObjectId>{b});
    EXPECT_STATUS(db.removeObject(a), OBJECTNOTFOUND);
    EXPECT_STATUS(db.removeObject(person), METASCHEMAOBJECT);
    ASSERT_TRUE(db.removeObject(acme).ok());
    EXPECT_TRUE(successorsOf(b, employer).empty());
    std::vector<bv::ObjectId> preds;
    ASSERT_TRUE(db.predecessors(b, employs, preds).ok());
    EXPECT_TRUE(preds.empty());
    bv::ObjectId fresh = 0;
    ASSERT_TRUE(db.createObject(person, fresh).ok());
    // `e1` was the last object created in the setup, so a larger identifier shows that the ones
    // freed by the removals are not handed out again.
    EXPECT_GT(fresh, e1);
    bv::Database copy;
    // Encoding the decoded copy must give the same bytes, including after removals have left gaps
    // among the identifiers.
    ASSERT_TRUE(bv::decodeDatabase(bv::encodeDatabase(db), copy).ok());
    EXPECT_EQ(bv::encodeDatabase(copy), bv::encodeDatabase(db));
}

TEST_F(ObjectsTest, EntryPointsMatchTheKeyText) {
    bv::Value v;
    ASSERT_TRUE(bv::Value::text(BV_STRING, "Ann", v).ok());
    ASSERT_TRUE(db.setValue(p1 + 1, name, v).ok());
    ASSERT_TRUE(db.setValue(e1, name, v).ok());
    std::vector<bv::ObjectId> found;
    // With 0 in place of an attribute no particular entry point is named. The flag `true` takes in
    // subclasses and so finds `e1`, which the search with `false` below leaves out.
    ASSERT_TRUE(db.entryPointMatches("Ann", person, 0, true, found).ok());
    EXPECT_EQ(found, (std::vector<bv::ObjectId>{p1 + 1, e1}));
    ASSERT_TRUE(db.entryPointMatches("Ann", person, name, false, found).ok());
    EXPECT_EQ(found, std::vector<bv::ObjectId>{p1 + 1});
    // `age` exists on Person but is not an entry point; Company has no entry point at all. Both
    // give the same status.
    EXPECT_STATUS(db.entryPointMatches("Ann", person, age, true, found), NOSUCHATT);
    EXPECT_STATUS(db.entryPointMatches("Ann", company, 0, true, found), NOSUCHATT);
}

TEST_F(ObjectsTest, PrintoutNamesClassValuesAndSuccessors) {
    ASSERT_TRUE(db.addSuccessor(acme, employs, p1, BV_APPEND, 0).ok());
    char *text = nullptr;
    size_t size = 0;
    FILE *f = open_memstream(&text, &size);
    ASSERT_TRUE(db.print(p1, f).ok());
    ASSERT_TRUE(db.print(acme, f).ok());
    // The buffer and its size are dependable only after the stream is flushed or closed, so the
    // text is read after this. The buffer was allocated by the stream and belongs to the caller,
    // who frees it once it is copied.
    std::fclose(f);
    std::string out(text, size);
    free(text);
    EXPECT_NE(out.find("Object " + std::to_string(p1) + " of class Person"), std::string::npos) << out;
    EXPECT_NE(out.find("age (BV_INTEGER) = 7 (default)"), std::string::npos) << out;
    EXPECT_NE(out.find("employs -> Person: " + std::to_string(p1)), std::string::npos) << out;
    EXPECT_STATUS(db.print(p1, nullptr), NULLPOINTER);
}

// Selections and streams belong to a connection, so these tests go through connections and
// transactions instead of a bare database.
class SelectionTest : public EngineTest {};

TEST_F(SelectionTest, NamesMembersAndHandles) {
    bv::Connection &c = connect();
    makePersonClass(c);
    ASSERT_TRUE(bv::startTransaction(c, 0).ok());
    bv::Database &db = write(c);
    bv::ObjectId first = 0, club = 0, clubObj = 0;
    ASSERT_TRUE(db.createObjects(person_, 3, first).ok());
    ASSERT_TRUE(db.createClass("Club", 0, club).ok());
    ASSERT_TRUE(db.createObject(club, clubObj).ok());
    int32_t a = 0, b = 0;
    ASSERT_TRUE(bv::createSelection(c, db, "a", person_, a).ok());
    // The repeated identifier is dropped and the first occurrence keeps its place: {first + 2,
    // first, first + 2} becomes {first + 2, first}.
    ASSERT_TRUE(bv::createSelectionFromIds(c, db, "", person_, {first + 2, first, first + 2}, b).ok());
    EXPECT_EQ(b, a + 1);
    bv::Selection *s = nullptr;
    ASSERT_TRUE(bv::findSelection(c, b, s).ok());
    // This name is made from the handle, which the rename further down uses to provoke a
    // collision.
    EXPECT_EQ(s->name, "selection_" + std::to_string(b));
    EXPECT_EQ(s->members, (std::vector<bv::ObjectId>{first + 2, first}));
    ASSERT_TRUE(bv::latestSelection(c, s).ok());
    EXPECT_EQ(s->handle, b);
    int32_t x = 0;
    EXPECT_STATUS(bv::createSelection(c, db, "a", person_, x), SELECTIONEXISTS);
    // `first` is an ordinary object, not a class.
    EXPECT_STATUS(bv::createSelection(c, db, "z", first, x), NOSUCHCLASS);
    EXPECT_STATUS(bv::createSelectionFromIds(c, db, "z", person_, {clubObj}, x), TYPEMISMATCH);
    ASSERT_TRUE(bv::findSelectionByName(c, "a", s).ok());
    EXPECT_STATUS(bv::addToSelection(c, db, *s, clubObj), TYPEMISMATCH);
    EXPECT_STATUS(bv::addToSelection(c, db, *s, 999999), OBJECTNOTFOUND);
    // Adding a member twice succeeds both times but keeps it once.
    ASSERT_TRUE(bv::addToSelection(c, db, *s, first + 1).ok());
    ASSERT_TRUE(bv::addToSelection(c, db, *s, first + 1).ok());
    EXPECT_EQ(s->members.size(), 1u);
    EXPECT_STATUS(bv::renameSelection(c, *s, "selection_" + std::to_string(b)), SELECTIONEXISTS);
    ASSERT_TRUE(bv::renameSelection(c, *s, "renamed").ok());
    EXPECT_STATUS(bv::findSelectionByName(c, "a", s), NOSUCHSELECTION);

    // Removal goes through the connection here, not directly through the database object, because
    // selections have to be updated as well.
    ASSERT_TRUE(bv::removeObject(c, db, first).ok());
    ASSERT_TRUE(bv::findSelection(c, b, s).ok());
    EXPECT_EQ(s->members, std::vector<bv::ObjectId>{first + 2}) << "removal leaves every selection";

    int32_t stream = 0;
    ASSERT_TRUE(bv::openSelectionStream(c, b, stream).ok());
    bv::ObjectId got = 0;
    ASSERT_TRUE(bv::nextObject(c, stream, got).ok());
    EXPECT_EQ(got, first + 2);
    EXPECT_STATUS(bv::nextObject(c, stream, got), ENDOFSTREAM);

    ASSERT_TRUE(bv::freeSelection(c, a).ok());
    EXPECT_STATUS(bv::freeSelection(c, a), INVALSELECTION);
    EXPECT_STATUS(bv::findSelection(c, a, s), INVALSELECTION);
    int32_t next = 0;
    // The name "a" is free again, but the handle is a new one: it is above `b` although the lower
    // handle `a` was released.
    ASSERT_TRUE(bv::createSelection(c, db, "a", person_, next).ok());
    EXPECT_GT(next, b) << "selection numbers are not reused";

    bv::Connection &other = connect();
    EXPECT_STATUS(bv::findSelection(other, next, s), INVALSELECTION);  // another connection's

    // A removal reaches the selections of other connections on the same database.
    ASSERT_TRUE(bv::commitTransaction(c, nullptr, nullptr).ok());
    // `c` has committed, so the objects it created are there for the other connection, which
    // builds a selection of its own from them.
    ASSERT_TRUE(bv::startVersionAccess(other, nullptr).ok());
    int32_t theirs = 0;
    ASSERT_TRUE(bv::createSelectionFromIds(other, read(other), "theirs", person_, {first + 1, first + 2}, theirs).ok());
    ASSERT_TRUE(bv::startTransaction(c, 0).ok());
    ASSERT_TRUE(bv::removeObject(c, write(c), first + 1).ok());
    ASSERT_TRUE(bv::findSelection(other, theirs, s).ok());
    EXPECT_EQ(s->members, std::vector<bv::ObjectId>{first + 2});
    ASSERT_TRUE(bv::abortTransaction(c).ok());
    // `s` is not looked up again, so the abort must restore the members in the same selection, in
    // their former order.
    EXPECT_EQ(s->members, (std::vector<bv::ObjectId>{first + 1, first + 2})) << "the abort puts it back";
}

TEST_F(SelectionTest, PropertyStreamsFlagOwnProperties) {
    bv::Connection &c = connect();
    makePersonClass(c);
    ASSERT_TRUE(bv::startTransaction(c, 0).ok());
    bv::Database &db = write(c);
    bv::ObjectId employee = 0, salary = 0;
    ASSERT_TRUE(db.createClass("Employee", person_, employee).ok());
    ASSERT_TRUE(db.addAttribute(employee, "salary", BV_DOUBLE, bv::Value(), false, salary).ok());
    int32_t s = 0;
    ASSERT_TRUE(bv::openAttributesStream(c, db, employee, s).ok());
    std::vector<std::pair<bv::ObjectId, uint32_t>> got;
    bv::ObjectId p = 0;
    // 9 is neither of the flags expected below, so a call that failed to write the flag would show
    // up.
    uint32_t flag = 9;
    while (bv::nextProperty(c, s, p, flag).ok()) got.emplace_back(p, flag);
    // Flag 1 marks a property the class defines itself, 0 an inherited one. Inherited properties
    // come first.
    EXPECT_EQ(got, (std::vector<std::pair<bv::ObjectId, uint32_t>>{{name_, 0}, {age_, 0}, {salary, 1}}));
    // The handle is that of a property stream, so reading objects from it is refused by kind and
    // does not report ENDOFSTREAM.
    EXPECT_STATUS(bv::nextObject(c, s, p), INVALSTREAM);
    EXPECT_STATUS(bv::openAttributesStream(c, db, name_, s), NOSUCHCLASS);
}

}  // namespace
