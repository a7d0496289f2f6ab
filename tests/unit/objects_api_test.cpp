// The object, successor and schema operations of libbrenvik.so.5, through its C interface: what
// they write into the caller's places (never more than the place holds, nothing on failure) and
// what they refuse.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <string>
#include <vector>

#include "api_fixture.h"
#include "brenvik.h"

namespace {

// Put into places before a call; finding it there afterwards shows that the call wrote nothing to
// them.
constexpr uint32_t kUnset = 0xdeadbeefu;

// The fixture's database with a small schema: persons with a team (inverse: members) and
// friends, employees among them, teams, and an index on persons.
class ObjectsApiTest : public ApiFixture {
protected:
    // A fatal failure in the base SetUp returns from that function alone, so it is tested here
    // before any SQL runs. Team comes before Person, whose team relationship names it, and
    // Employee after Person, its superclass.
    void SetUp() override {
        ApiFixture::SetUp();
        if (HasFatalFailure()) return;
        sql("CREATE CLASS Team (title STRING)");
        sql("CREATE CLASS Person (name STRING, age INTEGER,"
            " team RELATIONSHIP TO Team CARDINALITY ONE INVERSE members,"
            " friends RELATIONSHIP TO Person)");
        sql("CREATE CLASS Employee UNDER Person (salary DOUBLE)");
        sql("CREATE INDEX byName ON Person (name, age DESC)");
    }

    // A failure is recorded but does not stop the test, since the ASSERT macros cannot be used in
    // a function that returns a value. The caller then goes on with identifier 0.
    uint32_t create(const char *className) {
        uint32_t object = 0;
        EXPECT_EQ(BvCreateObject(&object, className), BRENVIK_SUCCESS) << BvError();
        return object;
    }
    // The lookup is passed as a function, so attributes, relationships and indexes share this
    // helper; the name may also be qualified, as in Person.age.
    uint32_t lookUp(BvStatus (*lookup)(uint32_t *, const char *), const char *name) {
        uint32_t id = 0;
        EXPECT_EQ(lookup(&id, name), BRENVIK_SUCCESS) << name << ": " << BvError();
        return id;
    }
};

// The call returns one identifier for three objects, so the loop asks for the class of first,
// first + 1 and first + 2. That class identifier then serves the Bv_ form of the call, which takes
// a number where the Bv form takes a name.
TEST_F(ObjectsApiTest, NumberedCreationGivesTheFirstOfConsecutiveIdentifiers) {
    uint32_t first = 0;
    ASSERT_EQ(BvCreateNumObjects(3, &first, "Employee"), BRENVIK_SUCCESS) << BvError();
    uint32_t employee = 0;
    ASSERT_EQ(BvGetObjectClass(&employee, first), BRENVIK_SUCCESS);
    for (uint32_t id = first; id < first + 3; ++id) {
        uint32_t cls = 0;
        EXPECT_EQ(BvGetObjectClass(&cls, id), BRENVIK_SUCCESS) << id;
        EXPECT_EQ(cls, employee);
    }
    uint32_t object = kUnset;
    EXPECT_EQ(Bv_CreateNumObjects(0, &object, employee), BRENVIK_INVALNB);
    EXPECT_EQ(Bv_CreateNumObjects(1000001, &object, employee), BRENVIK_INVALNB);
    EXPECT_EQ(object, kUnset) << "a failed creation leaves the out-value";
}

// Dropping the connection first gives each call two reasons to fail. The null pointer has to be
// the one reported, which fixes the order of the checks.
TEST_F(ObjectsApiTest, NullPlacesAreRefusedBeforeAnythingElse) {
    BvNoCurrentConnection();
    uint32_t count = 0;
    EXPECT_EQ(BvCreateObject(nullptr, "Person"), BRENVIK_NULLPOINTER);
    EXPECT_EQ(BvCreateObject(&count, nullptr), BRENVIK_NULLPOINTER);
    EXPECT_EQ(BvGetObjectClass(nullptr, 1), BRENVIK_NULLPOINTER);
    EXPECT_EQ(Bv_IsInstanceOf(nullptr, 1, 2), BRENVIK_NULLPOINTER);
    EXPECT_EQ(BvPrint(1, nullptr), BRENVIK_NULLPOINTER);
    EXPECT_EQ(Bv_GetSuccessors(nullptr, nullptr, 1, 2), BRENVIK_NULLPOINTER);
    EXPECT_EQ(BvGetPredecessors(&count, nullptr, 1, nullptr), BRENVIK_NULLPOINTER);
    EXPECT_EQ(BvGetAttribute(&count, nullptr), BRENVIK_NULLPOINTER);
    EXPECT_EQ(Bv_GetAllAttributes(nullptr, nullptr, 1), BRENVIK_NULLPOINTER);
    // The null index name is what is refused here. The null places after it are allowed: a call
    // with a good name and four null places succeeds in the index test below.
    EXPECT_EQ(BvGetIndexInfo(nullptr, &count, nullptr, nullptr, nullptr), BRENVIK_NULLPOINTER);
    EXPECT_NE(std::string(BvError()).find("null pointer"), std::string::npos) << BvError();
    // With both pointers valid the missing connection is reported at last, which shows that it was
    // indeed missing during the calls above.
    EXPECT_EQ(BvGetAttribute(&count, "age"), BRENVIK_NOCURRENTCONNECTION);
}

// The count goes in as the room of the list and comes out as the true number. A caller can thus
// ask with a null list, allocate, and call again; a list that is too small still gets the
// identifiers that fit.
TEST_F(ObjectsApiTest, ListsFollowTheCountProtocol) {
    const uint32_t a = create("Person");
    std::vector<uint32_t> friends;
    for (int i = 0; i < 4; ++i) {
        friends.push_back(create("Person"));
        ASSERT_EQ(BvAddSuccessor(a, "friends", friends.back(), BV_APPEND, 0), BRENVIK_SUCCESS);
    }

    uint32_t count = 77;
    EXPECT_EQ(BvGetSuccessors(&count, nullptr, a, "friends"), BRENVIK_SUCCESS);
    EXPECT_EQ(count, 4u) << "no list: the number alone, whatever went in";

    // The room is larger than either count needs, so a write past the 2 places offered, or past
    // the 4 friends found, lands in the vector and shows as a changed kUnset.
    std::vector<uint32_t> room(6, kUnset);
    count = 2;
    EXPECT_EQ(BvGetSuccessors(&count, room.data(), a, "friends"), BRENVIK_ARRAYTOOSMALL);
    EXPECT_EQ(count, 4u) << "the true number comes back";
    EXPECT_EQ(room[0], friends[0]);
    EXPECT_EQ(room[1], friends[1]);
    EXPECT_EQ(room[2], kUnset) << "nothing is written past the room given";

    room.assign(6, kUnset);
    count = 6;
    EXPECT_EQ(BvGetSuccessors(&count, room.data(), a, "friends"), BRENVIK_SUCCESS);
    EXPECT_EQ(count, 4u);
    EXPECT_EQ(std::vector<uint32_t>(room.begin(), room.begin() + 4), friends);
    EXPECT_EQ(room[4], kUnset);

    uint32_t listed = 0;
    count = 1;
    EXPECT_EQ(BvGetPredecessors(&count, &listed, friends[2], "friends"), BRENVIK_SUCCESS);
    EXPECT_EQ(count, 1u);
    EXPECT_EQ(listed, a);

    count = 3;
    // The successful call above left four identifiers in the room, so it is filled again before
    // the failing call.
    room.assign(6, kUnset);
    EXPECT_EQ(BvGetSuccessors(&count, room.data(), 0x7ffffff0u, "friends"),
              BRENVIK_OBJECTNOTFOUND);
    EXPECT_EQ(count, 3u) << "a failure leaves the count";
    EXPECT_EQ(room[0], kUnset) << "and the list";
}

// The friends list grows from [b] to [b, c] to [a, b, c]. The refused calls in between must leave
// it alone, or the comparison at the end would find an extra entry or another order.
TEST_F(ObjectsApiTest, SuccessorPositionsAndTheirRefusals) {
    const uint32_t a = create("Person"), b = create("Person"), c = create("Person");
    const uint32_t team = create("Team");
    const uint32_t friends = lookUp(BvGetRelationship, "friends");
    EXPECT_EQ(Bv_AddSuccessor(a, friends, b, BV_APPEND, 0), BRENVIK_SUCCESS);
    // BV_AFTER needs its last argument to be a successor already in the list, and 999 is not one;
    // the next call names b, which is.
    EXPECT_EQ(Bv_AddSuccessor(a, friends, c, BV_AFTER, 999), BRENVIK_NOSUCHSUCC);
    EXPECT_EQ(Bv_AddSuccessor(a, friends, c, BV_AFTER, b), BRENVIK_SUCCESS);
    EXPECT_EQ(Bv_AddSuccessor(a, friends, team, BV_FIRST, 0), BRENVIK_INVALDESTINATION);
    // Source and destination are the same as in the accepted call after the loop, so the position
    // alone causes the refusal. Zero is refused too and does not stand for a default.
    for (int32_t where : {-1, 0, 4})
        EXPECT_EQ(Bv_AddSuccessor(a, friends, a, where, 0), BRENVIK_INVALWHERE) << where;
    EXPECT_EQ(BvAddSuccessor(a, "friends", a, BV_FIRST, 0), BRENVIK_SUCCESS);
    uint32_t list[3] = {};
    uint32_t count = 3;
    ASSERT_EQ(Bv_GetSuccessors(&count, list, a, friends), BRENVIK_SUCCESS);
    EXPECT_EQ(std::vector<uint32_t>(list, list + 3), (std::vector<uint32_t>{a, b, c}));

    // One call sets both sides: b gets its team and the team gets b as a member. Asked for the
    // predecessors of b through members, the library gives the team, the same link seen from its
    // other end.
    EXPECT_EQ(BvAddSuccessor(b, "team", team, BV_APPEND, 0), BRENVIK_SUCCESS);
    count = 1;
    ASSERT_EQ(BvGetSuccessors(&count, list, team, "members"), BRENVIK_SUCCESS);
    EXPECT_EQ(list[0], b) << "the inverse follows";
    ASSERT_EQ(BvGetPredecessors(&count, list, b, "members"), BRENVIK_SUCCESS);
    EXPECT_EQ(list[0], team);
}

// The object b is a successor of a, and a member of the team through the inverse. Removing it has
// to clear both lists, though neither a nor the team is named in the call.
TEST_F(ObjectsApiTest, RemovalLeavesEveryList) {
    const uint32_t a = create("Person"), b = create("Person");
    const uint32_t team = create("Team");
    ASSERT_EQ(BvAddSuccessor(a, "friends", b, BV_APPEND, 0), BRENVIK_SUCCESS);
    ASSERT_EQ(BvAddSuccessor(b, "team", team, BV_APPEND, 0), BRENVIK_SUCCESS);
    ASSERT_EQ(BvRemoveObject(b), BRENVIK_SUCCESS) << BvError();
    uint32_t count = 0;
    EXPECT_EQ(BvGetSuccessors(&count, nullptr, a, "friends"), BRENVIK_SUCCESS);
    EXPECT_EQ(count, 0u);
    EXPECT_EQ(BvGetSuccessors(&count, nullptr, team, "members"), BRENVIK_SUCCESS);
    EXPECT_EQ(count, 0u);
    EXPECT_EQ(BvRemoveObject(b), BRENVIK_OBJECTNOTFOUND);
    // Schema elements have identifiers as objects do, but removing one this way gets a status of
    // its own, not the one for a missing object.
    EXPECT_EQ(BvRemoveObject(lookUp(BvGetAttribute, "age")), BRENVIK_METASCHEMAOBJECT);
}

TEST_F(ObjectsApiTest, InstanceTestsFollowInheritance) {
    const uint32_t employee = create("Employee");
    const uint32_t team = create("Team");
    const struct {
        uint32_t object;
        const char *cls;
        uint32_t expected;
    } cases[] = {{employee, "Person", 1}, {employee, "Employee", 1}, {team, "Person", 0}};
    for (const auto &c : cases) {
        uint32_t is = kUnset;
        EXPECT_EQ(BvIsInstanceOf(&is, c.object, c.cls), BRENVIK_SUCCESS) << c.cls;
        EXPECT_EQ(is, c.expected) << c.cls;
    }
    uint32_t is = kUnset;
    // An unknown class is an error and not the answer 0, so the out-value stays unset.
    EXPECT_EQ(BvIsInstanceOf(&is, employee, "Nobody"), BRENVIK_NOSUCHCLASS);
    EXPECT_EQ(is, kUnset);
}

TEST_F(ObjectsApiTest, PrintWritesClassValuesAndSuccessors) {
    const uint32_t a = create("Person"), b = create("Person");
    ASSERT_EQ(BvAddSuccessor(a, "friends", b, BV_APPEND, 0), BRENVIK_SUCCESS);
    char *text = nullptr;
    size_t size = 0;
    FILE *stream = open_memstream(&text, &size);
    ASSERT_NE(stream, nullptr);
    EXPECT_EQ(BvPrint(a, stream), BRENVIK_SUCCESS) << BvError();
    EXPECT_EQ(BvPrint(lookUp(BvGetIndex, "byName"), stream), BRENVIK_METASCHEMAOBJECT);
    // The buffer and size of open_memstream are dependable only after a flush or close, so the
    // stream is closed before the text is copied. The buffer belongs to the caller, hence the
    // free.
    std::fclose(stream);
    const std::string printed(text, size);
    std::free(text);
    EXPECT_NE(printed.find("Object " + std::to_string(a) + " of class Person\n"),
              std::string::npos)
        << printed;
    EXPECT_NE(printed.find("age (BV_INTEGER) = 0"), std::string::npos) << printed;
    EXPECT_NE(printed.find("friends -> Person: " + std::to_string(b) + "\n"), std::string::npos)
        << printed;
}

TEST_F(ObjectsApiTest, ClassListsAndLookups) {
    const uint32_t name = lookUp(BvGetAttribute, "name");
    const uint32_t age = lookUp(BvGetAttribute, "Person.age");
    const uint32_t salary = lookUp(BvGetAttribute, "salary");
    uint32_t attribute = kUnset;
    // Asked through Employee, the inherited attribute has the same identifier as Person.age: a
    // subclass does not get its own copy.
    EXPECT_EQ(BvGetClassAttribute(&attribute, "Employee", "age"), BRENVIK_SUCCESS);
    EXPECT_EQ(attribute, age);
    attribute = kUnset;
    // Two refusals are told apart: salary exists but not in Person, while the name nothing belongs
    // to no attribute at all. The unset value has to survive all five failed lookups.
    EXPECT_EQ(BvGetClassAttribute(&attribute, "Person", "salary"), BRENVIK_NOSUCHCLASSATT);
    EXPECT_EQ(BvGetClassAttribute(&attribute, "Person", "nothing"), BRENVIK_NOSUCHATT);
    EXPECT_EQ(BvGetAttribute(&attribute, "nothing"), BRENVIK_NOSUCHATT);
    EXPECT_EQ(BvGetRelationship(&attribute, "age"), BRENVIK_NOSUCHREL);
    EXPECT_EQ(BvGetIndex(&attribute, "age"), BRENVIK_NOSUCHINDEX);
    EXPECT_EQ(attribute, kUnset);

    uint32_t list[4] = {kUnset, kUnset, kUnset, kUnset};
    uint32_t count = 4;
    ASSERT_EQ(BvGetAllAttributes(&count, list, "Employee"), BRENVIK_SUCCESS);
    EXPECT_EQ(count, 3u);
    // Inherited attributes come first, then the class's own. The fourth place was offered but is
    // not needed, so it keeps its value.
    EXPECT_EQ(std::vector<uint32_t>(list, list + 4),
              (std::vector<uint32_t>{name, age, salary, kUnset}));
    count = 0;
    EXPECT_EQ(BvGetAllRelationships(&count, nullptr, "Employee"), BRENVIK_SUCCESS);
    EXPECT_EQ(count, 2u);
    count = 1;
    EXPECT_EQ(BvGetAllInverseRelationships(&count, list, "Person"), BRENVIK_ARRAYTOOSMALL);
    EXPECT_EQ(count, 2u) << "friends and members lead to Person";
    count = 9;
    // The identifier of an attribute is given where a class is expected.
    EXPECT_EQ(Bv_GetAllAttributes(&count, list, name), BRENVIK_NOSUCHCLASS);
    EXPECT_EQ(count, 9u);
}

TEST_F(ObjectsApiTest, IndexInformationFillsOnlyThePlacesGiven) {
    create("Person");
    create("Employee");
    create("Team");
    const uint32_t index = lookUp(BvGetIndex, "byName");
    uint32_t entries = kUnset, classCount = kUnset;
    BvIndexInfo info;
    // The fill is not zero, so the zeros expected later in the unused criteria must have been
    // written by the call.
    std::memset(&info, 0xab, sizeof info);
    // One element more than the room serves as a guard behind it.
    uint32_t classes[BV_MAX_INDEX_CLASSES + 1];
    std::fill(std::begin(classes), std::end(classes), kUnset);
    ASSERT_EQ(Bv_GetIndexInfo(index, &entries, &info, &classCount, classes), BRENVIK_SUCCESS);
    // An index on Person takes in its subclass but not Team, so three new objects give two
    // entries. The class count is still 1, as Employee is covered without being listed.
    EXPECT_EQ(entries, 2u) << "a Person and an Employee";
    EXPECT_EQ(info.reserved, index);
    ASSERT_EQ(info.nbOfCriteria, 2u);
    EXPECT_EQ(info.criteria[0].attributeKey, lookUp(BvGetAttribute, "name"));
    EXPECT_EQ(info.criteria[0].type, BV_STRING);
    EXPECT_EQ(info.criteria[1].order, 1);
    EXPECT_EQ(info.criteria[2].attributeKey, 0u) << "criteria past the count are zero";
    EXPECT_EQ(classCount, 1u);
    uint32_t person = 0;
    // This object is made just to learn the class identifier of Person; the entries were counted
    // before it, so they stay at 2.
    ASSERT_EQ(BvGetObjectClass(&person, create("Person")), BRENVIK_SUCCESS);
    EXPECT_EQ(classes[0], person);
    EXPECT_EQ(classes[BV_MAX_INDEX_CLASSES - 1], 0u) << "the rest of the room is zeroed";
    EXPECT_EQ(classes[BV_MAX_INDEX_CLASSES], kUnset) << "never past the room of four";

    entries = kUnset;
    EXPECT_EQ(BvGetIndexInfo("byName", nullptr, nullptr, nullptr, nullptr), BRENVIK_SUCCESS);
    EXPECT_EQ(BvGetIndexInfo("byAge", &entries, nullptr, nullptr, nullptr), BRENVIK_NOSUCHINDEX);
    EXPECT_EQ(Bv_GetIndexInfo(person, &entries, nullptr, nullptr, nullptr), BRENVIK_NOSUCHINDEX);
    EXPECT_EQ(entries, kUnset);
}

// The same two calls run in two settings. With neither a transaction nor version access both fail,
// each with its own status; under version access the read works and the creation is refused.
TEST_F(ObjectsApiTest, ReadingNeedsATransactionAndWritingAWritableOne) {
    ASSERT_EQ(BvCommitTransaction(nullptr, nullptr), BRENVIK_SUCCESS) << BvError();
    uint32_t id = kUnset;
    EXPECT_EQ(BvGetAttribute(&id, "age"), BRENVIK_NOTRANORVERSION);
    EXPECT_EQ(BvCreateObject(&id, "Person"), BRENVIK_NOTRANS);
    ASSERT_EQ(BvStartVersionAccess(nullptr), BRENVIK_SUCCESS) << BvError();
    EXPECT_EQ(BvGetAttribute(&id, "age"), BRENVIK_SUCCESS);
    EXPECT_EQ(BvCreateObject(&id, "Person"), BRENVIK_VERSIONMODE);
    EXPECT_EQ(BvEndVersionAccess(), BRENVIK_SUCCESS);
    // A transaction can start again once version access has ended, and the test finishes as it
    // began, inside one.
    ASSERT_EQ(BvStartTransaction(0), BRENVIK_SUCCESS);
}

}  // namespace
