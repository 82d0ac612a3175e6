-- The company database ("Blank Jobs.mdb"): the company job list and one row per user.
-- Inbox tables and per-user columns of Users are created by the program.
-- An index belongs to its table: the SQLite index of the index "JobID" of "Projects" is named
-- "Projects.JobID".
PRAGMA user_version = 1;

CREATE TABLE "Projects" (
    "JobID" TEXT COLLATE NOCASE,
    "JobName" TEXT
);
CREATE INDEX "Projects.JobID" ON "Projects" ("JobID");

-- State: -1 klokked in, 0 klokked out, 1 off.
CREATE TABLE "Users" (
    "User" TEXT COLLATE NOCASE,
    "FullName" TEXT,
    "State" SMALLINT,
    "Comment" TEXT
);
CREATE INDEX "Users.User" ON "Users" ("User");
