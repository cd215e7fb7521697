-- Schema KOVAL_RH: employees, found by their database user.

CREATE TABLE koval_rh.funcionario (
    id_funcionario               bigint PRIMARY KEY,
    nome                         varchar(100) NOT NULL,
    username                     varchar(60) UNIQUE,
    cargo                        varchar(60),
    permite_bloquear_propriedade integer NOT NULL DEFAULT 0
                                 CHECK (permite_bloquear_propriedade IN (0, 1))
);
