-- The local database ("blank Klokk.mdb"): personal job list, saved status texts, job notes,
-- the outgoing message queue. The per-window property tables are created by the program.
PRAGMA user_version = 1;

CREATE TABLE "Projects" (
    "JobID" TEXT COLLATE NOCASE,
    "JobName" TEXT
);
CREATE INDEX "JobID" ON "Projects" ("JobID");

CREATE TABLE "PersonalStatus" (
    "Status" TEXT COLLATE NOCASE
);
CREATE INDEX "Status" ON "PersonalStatus" ("Status");

CREATE TABLE "NotesList" (
    "JobID" TEXT,
    "Note" TEXT
);
CREATE INDEX "NotesJobID" ON "NotesList" ("JobID");

CREATE TABLE "MessageBuffer" (
    "To" TEXT,
    "Message" TEXT CHECK (length("Message") <= 90)
);
