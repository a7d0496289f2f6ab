-- The example database: a small inventory of parts, each with a supplier.
CREATE CLASS Supplier (
  name STRING ENTRY POINT,
  city STRING
);
CREATE CLASS Part (
  name STRING ENTRY POINT,
  weight DOUBLE,
  stock INTEGER,
  checked TIMESTAMP,
  sizes DOUBLE_LIST,
  supplier RELATIONSHIP TO Supplier CARDINALITY ONE
);
CREATE INDEX PartByWeight ON Part (weight DESC);
INSERT INTO Supplier (name, city) VALUES ('Acme', 'Bergen'), ('Norrland Steel', 'Umea');
INSERT INTO Part (name, weight, stock, checked, sizes) VALUES
  ('bolt', 0.02, 1200, TIMESTAMP '02-Feb-1999 08:33:21.123456', {6, 8, 10}),
  ('gear', 1.75, 40, TIMESTAMP '14-Mar-2024 16:05:00.000000', {40, 60}),
  ('axle', 12.5, 6, TIMESTAMP '01-Dec-2025 09:00:00.250000', {});
