-- A checkpointed library with later commits, small pages, only in the -wal file.
PRAGMA page_size = 512;
PRAGMA journal_mode = WAL;
PRAGMA wal_autocheckpoint = 0;
CREATE TABLE ComponentId (Id TEXT, Version INTEGER, Name TEXT, PublicCompId TEXT,
                          CategoryCode TEXT);
WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 100)
INSERT INTO ComponentId SELECT CAST(i % 10 AS TEXT), i, 'name ' || i, 'P' || i, 'C' FROM n;
PRAGMA wal_checkpoint(TRUNCATE);
INSERT INTO ComponentId VALUES ('7', 1000, 'in the wal', 'P', 'C');
UPDATE ComponentId SET Name = 'renamed' WHERE Id = '3';
.shell cp seed.db3 database.part && cp seed.db3-wal wal.part
