-- Rooms by school and school year. The rooms export writes those of school
-- 042 (key 1) in year 25, ordered by name, and fills the room lookup (room
-- key -> name) that the section meetings read.

CREATE TABLE ROOM (
    PK_ID INTEGER,
    YEAR INTEGER,
    FK_SCHOOL INTEGER,
    ROOM VARCHAR(20),
    ROOM_LOCATION VARCHAR(40),
    ROOM_SIZE INTEGER
);

INSERT INTO ROOM VALUES (35001, 25, 1, 'Room 12', 'East wing', 30);
-- No location and no size: empty fields.
INSERT INTO ROOM VALUES (35002, 25, 1, 'Gym', NULL, NULL);
-- No name: written, and its key looks up to the empty text. The drivers
-- sort the NULL name differently (SQLite first, PostgreSQL last).
INSERT INTO ROOM VALUES (35003, 25, 1, NULL, 'Portable behind the gym', 12);
-- An apostrophe and a Windows-1252 letter in the name.
INSERT INTO ROOM VALUES (35004, 25, 1, 'Children''s Café', 'Ground floor', 40);
-- The same name last year, and another school's room this year: neither
-- written nor looked up.
INSERT INTO ROOM VALUES (35005, 24, 1, 'Room 12', 'Old east wing', 28);
INSERT INTO ROOM VALUES (35006, 25, 2, 'Lab 1', 'Science block', 24);
