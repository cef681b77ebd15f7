CREATE TABLE ComponentId (Id, Version, Name, PublicCompId, CategoryCode, Extra);
INSERT INTO ComponentId VALUES ('7', 2147483647, 'max', NULL, NULL, x'00ff');
INSERT INTO ComponentId VALUES ('7', 'text', 'text version', '', '', 1.5);
INSERT INTO ComponentId VALUES (7, -2147483648, 'integer id', 'p', 'c', NULL);
