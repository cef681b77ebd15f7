PRAGMA page_size = 512;
CREATE TABLE ComponentId (Id TEXT, Version INTEGER, Name TEXT, PublicCompId TEXT,
                          CategoryCode TEXT);
CREATE INDEX ComponentId_Id_Version ON ComponentId (Id, Version);
WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 300)
INSERT INTO ComponentId SELECT CAST(i % 10 AS TEXT), i, 'name ' || i, 'P' || i, 'C' FROM n;
