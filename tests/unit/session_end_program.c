/* A client program of libbrenvik.so.5 that ends with everything of a session open: a connection
 * with a read-write transaction holding changes, streams, selections, SQL statements with results,
 * a list read and a name it never released, and a second connection under version access with a
 * stream of its own. It ends as its second argument says:
 *   return        returns from main
 *   exit          calls exit(0) from within a function
 *   exit-handler  calls exit(0) after registering, before its first library call, an exit handler
 *                 that reads a value again, aborts the transaction and frees the connections
 * Usage: session_end_program DATABASE ENDING. The database holds the class Part (name STRING,
 * sizes INTEGER_LIST) with at least one object. Prints only when a step fails (exit status 2). */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "brenvik.h"

static int32_t writer = 0, reader = 0;
static uint32_t made = 0;

static void must(BvStatus status, const char *step) {
    if (status & 1) return;
    fprintf(stderr, "%s: %s\n", step, BvError());
    exit(2);
}

/* The list of the new object, which holds none of its own: the zero value of its type. */
static void readUnsetList(void) {
    uint32_t size = 0;
    must(BvGetValue(made, "sizes", NULL, NULL, NULL, &size, NULL), "read a list that was never set");
}

static void openEverything(const char *database) {
    must(BvAllocateConnection(&writer), "allocate");
    must(BvConnectDatabase(writer, "localhost", database, NULL, NULL), "connect");
    must(BvSetCurrentConnection(writer), "make current");
    must(BvStartTransaction(1), "start the transaction");

    uint32_t first = 0;
    must(BvCreateObject(&made, "Part"), "create an object");
    must(BvSetValue(made, "name", BV_STRING, "uncommitted", 0), "set a value");
    readUnsetList();
    int32_t stream = 0;
    must(BvOpenInstancesStream(&stream, "Part", 0), "open a stream");
    must(BvNextObject(stream, &first), "step the stream");
    const double sizes[] = {1, 2, 3};
    must(BvSetListElements(first, "sizes", BV_INTEGER_LIST, sizes, 3, BV_END_OFFSET, 0), "write a list");
    const void *list = NULL;
    uint32_t count = 1;
    must(BvGetListElements(first, "sizes", BV_INTEGER_LIST, &list, &count, 0), "read a list");

    int32_t selection = 0;
    must(BvCreateSelection(&selection, "kept", "Part"), "create a selection");
    must(BvAddObjectToSelection("kept", (int32_t)made), "fill the selection");
    char *name = NULL;
    must(BvMGetSelectionName(selection, &name), "hand out a name");
    BvSQLExecResult result;
    must(BvSQLExec("SELECT * FROM Part", &result), "run a query into a selection");
    int32_t statement = 0;
    must(BvSQLAllocStmt(&statement), "allocate a statement");
    must(BvSQLExecDirect(statement, "SELECT name, sizes FROM Part"), "run a query");
    must(BvSQLNextRow(statement), "step its rows");

    must(BvAllocateConnection(&reader), "allocate another");
    must(BvConnectDatabase(reader, "localhost", database, NULL, NULL), "connect another");
    must(BvSetCurrentConnection(reader), "make it current");
    must(BvStartVersionAccess(NULL), "start version access");
    must(BvOpenInstancesStream(&stream, "Part", 0), "open a stream under version access");
    must(BvSetCurrentConnection(writer), "make the writer current again");
}

static void endEverything(void) {
    readUnsetList();
    must(BvAbortTransaction(), "abort in an exit handler");
    must(BvFreeConnection(writer), "free in an exit handler");
    must(BvFreeConnection(reader), "free another in an exit handler");
}

static void leave(void) { exit(0); }

int main(int argc, char **argv) {
    if (argc != 3) {
        fprintf(stderr, "usage: session_end_program DATABASE return|exit|exit-handler\n");
        return 2;
    }
    const char *ending = argv[2];
    if (strcmp(ending, "exit-handler") == 0) atexit(endEverything);
    openEverything(argv[1]);
    if (strcmp(ending, "return") == 0) return 0;
    leave();
}
