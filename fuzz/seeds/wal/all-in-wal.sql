-- A writer killed after committing: everything it wrote is still in the -wal file.
PRAGMA journal_mode = WAL;
PRAGMA wal_autocheckpoint = 0;
CREATE TABLE ComponentId (Id TEXT, Version INTEGER, Name TEXT, PublicCompId TEXT,
                          CategoryCode TEXT);
CREATE INDEX ComponentId_Id_Version ON ComponentId (Id, Version);
INSERT INTO ComponentId VALUES ('7', 1, 'first', 'P', 'C');
INSERT INTO ComponentId VALUES ('7', 2, 'second', 'P', 'C');
.shell cp seed.db3 database.part && cp seed.db3-wal wal.part
