// The stream and selection operations of libbrenvik.so.5, through its C interface: the numbering
// each one returns, null places, out-parameters left alone on failure, and the names handed out.
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "api_fixture.h"
#include "brenvik.h"

namespace {

// Put into out-parameters before a call that must fail. If the value is still there afterwards,
// the call wrote nothing.
constexpr int32_t kUnset = 0x5eed;

// One call and the status it must return.
struct Case {
    const char *what;
    // The call is stored and runs only when the loop reaches it, so a table can mix functions with
    // quite different parameters. Lambdas that capture by reference share the local places of
    // their test.
    std::function<BvStatus()> call;
    BvStatus expected;
};

// The fixture's database with three parts, one bolt (a kind of part) and one tool.
class StreamsApiTest : public ApiFixture {
protected:
    void SetUp() override {
        ApiFixture::SetUp();
        // A fatal failure in the base SetUp only returns from that function. Without this check
        // the SQL below would run on a fixture that is not ready.
        if (HasFatalFailure()) return;
        sql("CREATE CLASS Part (label STRING ENTRY POINT)");
        sql("CREATE CLASS Bolt UNDER Part (size INTEGER)");
        sql("CREATE CLASS Tool (label STRING)");
        sql("INSERT INTO Part (label) VALUES ('a'), ('b'), ('a')");
        sql("INSERT INTO Bolt (label) VALUES ('a')");
        sql("INSERT INTO Tool (label) VALUES ('t')");
        // The last argument takes in subclasses, so the stream gives the three parts and then the
        // bolt: parts_[0] to parts_[2] are plain parts labelled a, b, a, and parts_[3] is the
        // bolt. The tool belongs to another class and is not among them.
        parts_ = objects(&BvOpenInstancesStream, "Part", 1);
        ASSERT_EQ(parts_.size(), 4u);
    }

    // Every object of a stream, which is then closed.
    static std::vector<uint32_t> drain(int32_t stream) {
        std::vector<uint32_t> ids;
        uint32_t object = 0;
        BvStatus status;
        while ((status = BvNextObject(stream, &object)) == BRENVIK_SUCCESS) ids.push_back(object);
        // The loop stops at any status other than success, so this check tells a proper end from
        // an error halfway through.
        EXPECT_EQ(status, BRENVIK_ENDOFSTREAM) << BvError();
        EXPECT_EQ(BvCloseStream(stream), BRENVIK_SUCCESS);
        return ids;
    }
    // Two separate parameter packs let the arguments differ in type from the parameters of the
    // open function. They are converted at the call, so a plain 1 or a string literal can be
    // passed as it is.
    template <typename... Params, typename... Args>
    static std::vector<uint32_t> objects(BvStatus (*open)(int32_t *, Params...), Args... args) {
        int32_t stream = 0;
        EXPECT_EQ(open(&stream, args...), BRENVIK_SUCCESS) << BvError();
        return drain(stream);
    }

    std::vector<uint32_t> parts_;
};

TEST_F(StreamsApiTest, EndOfStreamIsOneCodeAndRepeats) {
    EXPECT_EQ(BRENVIK_ENDOFSTREAM, 0x085a809a);
    int32_t stream = 0;
    // There is a single tool, so the first call uses up the stream and each later one must report
    // the end.
    ASSERT_EQ(BvOpenInstancesStream(&stream, "Tool", 0), BRENVIK_SUCCESS);
    uint32_t object = 0;
    ASSERT_EQ(BvNextObject(stream, &object), BRENVIK_SUCCESS);
    for (int k = 0; k < 3; ++k) {
        uint32_t untouched = kUnset;
        EXPECT_EQ(BvNextObject(stream, &untouched), BRENVIK_ENDOFSTREAM);
        EXPECT_EQ(untouched, static_cast<uint32_t>(kUnset)) << "the end writes no object";
    }
    EXPECT_EQ(BvCloseStream(stream), BRENVIK_SUCCESS);
    EXPECT_EQ(BvNextObject(stream, &object), BRENVIK_INVALSTREAM);
}

TEST_F(StreamsApiTest, NullPlacesAreRefusedInTheirNumbering) {
    int32_t number = 0;
    uint32_t count = 0;
    // Class number 0 names no class, so nothing is created here. The next call makes the selection
    // "s" that the cases refer to by number.
    ASSERT_EQ(Bv_CreateSelection(&number, "s", 0), BRENVIK_NOSUCHCLASS);
    ASSERT_EQ(BvCreateSelection(&number, "s", "Part"), BRENVIK_SUCCESS) << BvError();
    int32_t s = 0, n = 0;
    uint32_t p = 0;
    // The numbering does not follow from the SQL in a function's name: BvSQLCreateSelection and
    // BvSQLAddObjectToSelection answer in numbering 1, while the other SQL forms listed here use
    // numbering 2.
    const Case cases[] = {
        {"entry point stream",
         [] { return BvOpenEntryPointStream(nullptr, "a", "Part", nullptr, 0); },
         BRENVIK_NULLPOINTER},
        {"entry point key", [&] { return BvOpenEntryPointStream(&s, nullptr, "Part", nullptr, 0); },
         BRENVIK_NULLPOINTER},
        {"instances class", [&] { return BvOpenInstancesStream(&s, nullptr, 0); },
         BRENVIK_NULLPOINTER},
        {"successors relationship", [&] { return BvOpenSuccessorsStream(&s, 1, nullptr); },
         BRENVIK_NULLPOINTER},
        {"attributes stream", [] { return BvOpenAttributesStream(nullptr, 1); },
         BRENVIK_NULLPOINTER},
        {"selection stream", [] { return Bv_OpenSelectionStream(nullptr, 1); },
         BRENVIK_NULLPOINTER},
        {"SQL selection stream", [] { return BvSQL_OpenSelectionStream(nullptr, 1); },
         BRENVIK2_NULLPOINTER},
        {"SQL selection name", [&] { return BvSQLOpenSelectionStream(&s, nullptr); },
         BRENVIK2_NULLPOINTER},
        {"next object", [] { return BvNextObject(1, nullptr); }, BRENVIK_NULLPOINTER},
        {"next property flag", [&] { return BvNextProperty(1, &p, nullptr); }, BRENVIK_NULLPOINTER},
        {"create place", [] { return BvSQLCreateSelection(nullptr, "t", "Part"); },
         BRENVIK_NULLPOINTER},
        {"create name", [&] { return Bv_CreateSelection(&n, nullptr, 1); }, BRENVIK_NULLPOINTER},
        {"create class", [&] { return BvCreateSelection(&n, "t", nullptr); }, BRENVIK_NULLPOINTER},
        {"free name", [] { return BvSQLFreeSelection(nullptr); }, BRENVIK2_NULLPOINTER},
        {"look up place", [] { return BvSQLGetSelection(nullptr, "s"); }, BRENVIK2_NULLPOINTER},
        {"add by name", [] { return BvSQLAddObjectToSelection(nullptr, 1); }, BRENVIK_NULLPOINTER},
        {"count place", [number] { return BvSQL_GetSelectionNumberObjects(nullptr, number); },
         BRENVIK2_NULLPOINTER},
        {"rename", [number] { return Bv_SetSelectionName(number, nullptr); }, BRENVIK_NULLPOINTER},
        {"name place", [number] { return BvSQLMGetSelectionName(number, nullptr); },
         BRENVIK2_NULLPOINTER},
    };
    for (const Case &c : cases) EXPECT_EQ(c.call(), c.expected) << c.what;
    // The selection is still found as "s" with no members, so neither the refused rename nor the
    // refused free touched it.
    EXPECT_EQ(BvGetSelectionNumberObjects(&count, "s"), BRENVIK_SUCCESS) << "nothing was changed";
    EXPECT_EQ(count, 0u);
}

TEST_F(StreamsApiTest, EachOperationAnswersInItsNumbering) {
    int32_t number = kUnset;
    uint32_t count = kUnset;
    char *name = nullptr;
    int32_t stream = kUnset;
    // A selection missing by number gives INVALSELECTION and one missing by name gives
    // NOSUCHSELECTION, each in the numbering of its function. A null name in the look up asks for
    // the latest selection, and as this test has made none, that fails too.
    const Case cases[] = {
        {"free", [] { return Bv_FreeSelection(999); }, BRENVIK_INVALSELECTION},
        {"SQL free", [] { return BvSQL_FreeSelection(999); }, BRENVIK2_INVALSELECTION},
        {"SQL free by name", [] { return BvSQLFreeSelection("none"); }, BRENVIK2_NOSUCHSELECTION},
        {"look up", [&] { return BvGetSelection(&number, "none"); }, BRENVIK_NOSUCHSELECTION},
        {"SQL look up", [&] { return BvSQLGetSelection(&number, nullptr); },
         BRENVIK2_NOSUCHSELECTION},
        {"SQL add", [] { return BvSQL_AddObjectToSelection(999, 1); }, BRENVIK_INVALSELECTION},
        {"SQL count", [&] { return BvSQLGetSelectionNumberObjects(&count, "none"); },
         BRENVIK2_NOSUCHSELECTION},
        {"count", [&] { return Bv_GetSelectionNumberObjects(&count, 999); },
         BRENVIK_INVALSELECTION},
        {"SQL rename", [] { return BvSQL_SetSelectionName(999, "x"); }, BRENVIK2_INVALSELECTION},
        {"rename", [] { return BvSetSelectionName("none", "x"); }, BRENVIK_NOSUCHSELECTION},
        {"name", [&] { return BvMGetSelectionName(999, &name); }, BRENVIK_INVALSELECTION},
        {"SQL name", [&] { return BvSQLMGetSelectionName(999, &name); }, BRENVIK2_INVALSELECTION},
        {"selection stream", [&] { return Bv_OpenSelectionStream(&stream, 999); },
         BRENVIK_INVALSELECTION},
        {"SQL selection stream", [&] { return BvSQLOpenSelectionStream(&stream, "none"); },
         BRENVIK2_NOSUCHSELECTION},
        {"SQL create", [&] { return BvSQLCreateSelection(&number, "x", "Nobody"); },
         BRENVIK_NOSUCHCLASS},
        {"close", [] { return BvCloseStream(999); }, BRENVIK_INVALSTREAM},
    };
    for (const Case &c : cases) EXPECT_EQ(c.call(), c.expected) << c.what;
    EXPECT_EQ(number, kUnset) << "failures leave the out-parameters alone";
    EXPECT_EQ(count, static_cast<uint32_t>(kUnset));
    EXPECT_EQ(name, nullptr);
    EXPECT_EQ(stream, kUnset);
}

TEST_F(StreamsApiTest, OneTableForThePlainAndTheSQLForms) {
    int32_t plain = 0, sql = 0;
    ASSERT_EQ(BvCreateSelection(&plain, "plain", "Part"), BRENVIK_SUCCESS);
    ASSERT_EQ(BvSQLCreateSelection(&sql, "sql", "Bolt"), BRENVIK_SUCCESS);
    // The name was given through the plain form and is refused through the SQL form, so both share
    // one set of names. The failed call must leave the variable sql alone, since the lines below
    // go on using it as the number of the Bolt selection.
    EXPECT_EQ(BvSQLCreateSelection(&sql, "plain", "Part"), BRENVIK_SELECTIONEXISTS);
    EXPECT_EQ(BvSQL_AddObjectToSelection(plain, static_cast<int32_t>(parts_[2])), BRENVIK_SUCCESS);
    EXPECT_EQ(BvAddObjectToSelection("plain", static_cast<int32_t>(parts_[0])), BRENVIK_SUCCESS);
    // parts_[0] is a Part but not a Bolt, so it cannot join a selection of bolts. The other way
    // round would fit, as a bolt is a kind of part.
    EXPECT_EQ(Bv_AddObjectToSelection(sql, static_cast<int32_t>(parts_[0])), BRENVIK_TYPEMISMATCH);
    EXPECT_EQ(Bv_AddObjectToSelection(sql, static_cast<int32_t>(parts_[3])), BRENVIK_SUCCESS);
    uint32_t count = 0;
    EXPECT_EQ(BvSQLGetSelectionNumberObjects(&count, "plain"), BRENVIK2_SUCCESS);
    EXPECT_EQ(count, 2u);
    // Members come back in the order they were added, parts_[2] before parts_[0], and not in the
    // order of the class.
    EXPECT_EQ(objects(&BvSQL_OpenSelectionStream, plain),
              (std::vector<uint32_t>{parts_[2], parts_[0]}));
    EXPECT_EQ(objects(&BvOpenSelectionStream, "sql"), (std::vector<uint32_t>{parts_[3]}));
    int32_t found = 0;
    EXPECT_EQ(BvSQLGetSelection(&found, nullptr), BRENVIK2_SUCCESS);
    EXPECT_EQ(found, sql) << "no name: the latest selection";
    EXPECT_EQ(BvSQLSetSelectionName("sql", "renamed"), BRENVIK2_SUCCESS);
    EXPECT_EQ(BvGetSelection(&found, "renamed"), BRENVIK_SUCCESS);
    EXPECT_EQ(found, sql);
    EXPECT_EQ(BvFreeSelection("renamed"), BRENVIK_SUCCESS);
    // The selection was freed by name through the plain form, and its number is now refused by the
    // SQL form as well.
    EXPECT_EQ(BvSQL_FreeSelection(sql), BRENVIK2_INVALSELECTION);
}

TEST_F(StreamsApiTest, NamesAreHandedOutAsCopies) {
    int32_t number = 0;
    ASSERT_EQ(BvCreateSelection(&number, "first", "Part"), BRENVIK_SUCCESS);
    char *a = nullptr;
    char *b = nullptr;
    ASSERT_EQ(BvMGetSelectionName(number, &a), BRENVIK_SUCCESS);
    ASSERT_EQ(BvSQLMGetSelectionName(number, &b), BRENVIK2_SUCCESS);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_NE(a, b) << "each call hands out its own copy";
    EXPECT_STREQ(a, "first");
    // Renaming after the copies were made shows that they do not point into the selection: a still
    // reads "first".
    ASSERT_EQ(Bv_SetSelectionName(number, "second"), BRENVIK_SUCCESS);
    EXPECT_STREQ(a, "first") << "a handed-out name is the caller's, not the selection's";
    BvMFree(a);
    BvMFree(b);
    BvMFree(nullptr);
    // This array lives on the stack, and giving it to the ordinary free would be undefined.
    // BvMFree is expected to leave a pointer it did not hand out alone, just as it does with null.
    char foreign[] = "not handed out";
    BvMFree(foreign);
    EXPECT_STREQ(foreign, "not handed out");
}

TEST_F(StreamsApiTest, EntryPointsAndInstancesBySubclassNumber) {
    // With 0 the bolt is left out. The entry point streams below add the key: 'a' matches
    // parts_[0] and parts_[2], and the bolt parts_[3] joins them when subclasses are asked for,
    // where 5 does as well as 1. With a null attribute the entry point is found without being
    // named.
    EXPECT_EQ(objects(&BvOpenInstancesStream, "Part", 0),
              (std::vector<uint32_t>{parts_[0], parts_[1], parts_[2]}));
    EXPECT_EQ(objects(&BvOpenEntryPointStream, "a", "Part", "label", 0u),
              (std::vector<uint32_t>{parts_[0], parts_[2]}));
    EXPECT_EQ(objects(&BvOpenEntryPointStream, "a", "Part", static_cast<const char *>(nullptr), 5u),
              (std::vector<uint32_t>{parts_[0], parts_[2], parts_[3]}));
    int32_t stream = kUnset;
    // Tool does have a label attribute, but it was not declared as an ENTRY POINT, so it cannot be
    // searched this way.
    EXPECT_EQ(BvOpenEntryPointStream(&stream, "a", "Tool", "label", 0), BRENVIK_NOSUCHATT);
    EXPECT_EQ(stream, kUnset);
}

TEST_F(StreamsApiTest, PredecessorsStreamFindsTheRelationshipAsTheListDoes) {
    // Two classes with a relationship of the same name: the one that leads to the object wins.
    sql("CREATE CLASS Crew (tag STRING, mates RELATIONSHIP TO Crew)");
    sql("CREATE CLASS Team (tag STRING, mates RELATIONSHIP TO Team)");
    sql("INSERT INTO Crew (tag) VALUES ('x'), ('y')");
    const std::vector<uint32_t> crew = objects(&BvOpenInstancesStream, "Crew", 0);
    ASSERT_EQ(crew.size(), 2u);
    // The only link leads from crew[0] to crew[1], so crew[1] has exactly one predecessor. The
    // Team class stays empty and is there only to make the bare name "mates" unclear.
    ASSERT_EQ(BvAddSuccessor(crew[0], "mates", crew[1], BV_APPEND, 0), BRENVIK_SUCCESS)
        << BvError();
    uint32_t count = 0;
    // The place for the objects is null, so only their number is asked for. It must agree with
    // what the stream finds next.
    ASSERT_EQ(BvGetPredecessors(&count, nullptr, crew[1], "mates"), BRENVIK_SUCCESS) << BvError();
    EXPECT_EQ(count, 1u);
    EXPECT_EQ(objects(&BvOpenPredecessorsStream, crew[1], "mates"),
              (std::vector<uint32_t>{crew[0]}));
    // Team.mates exists but leads to no Crew object. The stream opens with success and is empty,
    // where a bare name would have been matched to the object's class.
    EXPECT_EQ(objects(&BvOpenPredecessorsStream, crew[1], "Team.mates"),
              (std::vector<uint32_t>{}))
        << "a qualified name is taken as it is";
    int32_t stream = kUnset;
    EXPECT_EQ(BvOpenPredecessorsStream(&stream, parts_[0], "mates"), BRENVIK_AMBIGUOUS_IDENTIFIER)
        << "no relationship of that name leads to a part";
    // An unknown object gets its own status, separate from the one for an unclear name, and the
    // stream place is left alone in both cases.
    EXPECT_EQ(BvOpenPredecessorsStream(&stream, 99999, "mates"), BRENVIK_OBJECTNOTFOUND);
    EXPECT_EQ(stream, kUnset);
}

TEST_F(StreamsApiTest, FreeingTheConnectionReleasesItsStreamsAndSelections) {
    // Committing first keeps the classes in the database, so that "Part" can still be found after
    // connecting again. The stream and the selection are then made in a new transaction.
    ASSERT_EQ(BvCommitTransaction(nullptr, nullptr), BRENVIK_SUCCESS) << BvError();
    ASSERT_EQ(BvStartTransaction(0), BRENVIK_SUCCESS) << BvError();
    int32_t stream = 0, number = 0;
    ASSERT_EQ(BvOpenInstancesStream(&stream, "Part", 1), BRENVIK_SUCCESS);
    ASSERT_EQ(BvCreateSelection(&number, "kept", "Part"), BRENVIK_SUCCESS);
    ASSERT_EQ(BvFreeConnection(connection_), BRENVIK_SUCCESS);
    ASSERT_EQ(BvAllocateConnection(&connection_), BRENVIK_SUCCESS);
    ASSERT_EQ(BvConnectDatabase(connection_, "localhost", "api", nullptr, nullptr),
              BRENVIK_SUCCESS);
    ASSERT_EQ(BvSetCurrentConnection(connection_), BRENVIK_SUCCESS);
    uint32_t object = 0, count = 0;
    // The old numbers are tried on a new connection to the same database. Both are refused, so
    // they belonged to the freed connection and not to the database.
    EXPECT_EQ(BvNextObject(stream, &object), BRENVIK_INVALSTREAM);
    EXPECT_EQ(Bv_GetSelectionNumberObjects(&count, number), BRENVIK_INVALSELECTION);
    int32_t again = 0;
    ASSERT_EQ(BvStartTransaction(0), BRENVIK_SUCCESS);
    EXPECT_EQ(BvCreateSelection(&again, "kept", "Part"), BRENVIK_SUCCESS)
        << "the name is free again";
    // The name can be used again but the number cannot, so a number kept from before never reaches
    // the newer selection by accident.
    EXPECT_GT(again, number) << "numbers are never reused";
}

}  // namespace
