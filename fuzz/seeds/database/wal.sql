PRAGMA journal_mode = WAL;
CREATE TABLE ComponentId (Id TEXT, Version INTEGER, Name TEXT, PublicCompId TEXT,
                          CategoryCode TEXT);
INSERT INTO ComponentId VALUES ('7', 5, 'wal', 'P', 'C');
