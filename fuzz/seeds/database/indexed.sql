CREATE TABLE ComponentId (Id TEXT NOT NULL, Version INTEGER NOT NULL, Name TEXT,
                          PublicCompId TEXT, CategoryCode TEXT);
CREATE INDEX ComponentId_Id_Version ON ComponentId (Id, Version);
INSERT INTO ComponentId VALUES ('7', 1, 'one', 'P7', 'HW');
INSERT INTO ComponentId VALUES ('7', 3, 'three', 'P7', 'HW');
INSERT INTO ComponentId VALUES ('8', 2, 'other', 'P8', 'HW');
