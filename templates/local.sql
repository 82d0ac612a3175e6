-- The local database ("blank Klokk.mdb"): personal job list, saved status texts, job notes,
-- the outgoing message queue. The per-window property tables are created by the program.
-- An index belongs to its table: the SQLite index of the index "JobID" of "Projects" is named
-- "Projects.JobID" (SQLite index names are global to the file, table by table they are not).
PRAGMA user_version = 2;

CREATE TABLE "Projects" (
    "JobID" TEXT COLLATE NOCASE,
    "JobName" TEXT
);
CREATE INDEX "Projects.JobID" ON "Projects" ("JobID");

CREATE TABLE "PersonalStatus" (
    "Status" TEXT COLLATE NOCASE
);
CREATE INDEX "PersonalStatus.Status" ON "PersonalStatus" ("Status");

-- Notes in the order they were written.
CREATE TABLE "NotesList" (
    "JobID" TEXT,
    "Note" TEXT
);
CREATE INDEX "NotesList.JobID" ON "NotesList" ("JobID");

-- Messages waiting to be delivered, oldest first. DeliveryMark is given to a message before it is
-- delivered and written beside it into the company database, so that a delivery repeated after a
-- failure or a kill can tell whether the message got there already.
CREATE TABLE "MessageBuffer" (
    "To" TEXT,
    "Message" TEXT CHECK (length("Message") <= 90),
    "DeliveryMark" TEXT
);
