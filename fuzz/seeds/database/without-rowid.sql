CREATE TABLE ComponentId (Id TEXT, Version INTEGER, Name TEXT COLLATE NOCASE,
                          PublicCompId TEXT, CategoryCode TEXT,
                          PRIMARY KEY (Id, Version)) WITHOUT ROWID;
INSERT INTO ComponentId VALUES ('7', 9, 'without rowid', 'P', 'C');
