PRAGMA page_size = 65536;
CREATE TABLE ComponentId (Id TEXT, Version INTEGER, Name TEXT, PublicCompId TEXT,
                          CategoryCode TEXT);
CREATE INDEX ComponentId_Id_Version ON ComponentId (Id, Version);
INSERT INTO ComponentId VALUES ('7', 3, 'large pages', 'P', 'C');
INSERT INTO ComponentId VALUES ('7', 4, 'large pages', 'P', 'C');
