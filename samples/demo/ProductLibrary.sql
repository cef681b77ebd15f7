-- The "demo" product library: a few components, some stored at several versions.
-- The build turns this script into sample-appdata/demo/ProductLibrary/ProductLibrary.db3.

CREATE TABLE ComponentId (
    Id           TEXT    NOT NULL,
    Version      INTEGER NOT NULL,
    Name         TEXT,
    PublicCompId TEXT,
    CategoryCode TEXT,
    UpdatedAt    TEXT          -- the service reads only the five columns above
);

-- The index a host creates: one lookup is a search on (Id, Version), newest first.
CREATE INDEX ComponentId_Id_Version ON ComponentId (Id, Version);

INSERT INTO ComponentId VALUES ('7', 1, 'Hinge bracket',        'PC-0007', 'HW', '2022-03-01');
INSERT INTO ComponentId VALUES ('7', 3, 'Hinge bracket, steel', 'PC-0007', 'HW', '2022-11-20');
INSERT INTO ComponentId VALUES ('7', 2, 'Hinge bracket',        'PC-0007', 'HW', '2022-06-15');

INSERT INTO ComponentId VALUES ('8', 1, 'Drawer runner 450 mm', 'PC-0008', 'HW', '2022-04-02');

INSERT INTO ComponentId VALUES ('A-12', 5, 'Türgriff Edelstahl', 'PC-A12', 'GR', '2022-09-09');

INSERT INTO ComponentId VALUES ('组件-9', 2, '门铰链',        'PC-Z9', '五金', '2022-05-05');
INSERT INTO ComponentId VALUES ('组件-9', 4, '门铰链（加强）', 'PC-Z9', '五金', '2022-12-01');

INSERT INTO ComponentId VALUES ('Ω-1', 1, 'Ωmega side panel', 'PC-O1', 'PN', '2022-07-07');
