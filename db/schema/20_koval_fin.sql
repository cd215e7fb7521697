-- Schema KOVAL_FIN: cities and postal codes (CEP).
-- A city has its key ID_CIDADE and a code CODIGO; postal codes point at ID_CIDADE, while some
-- older programs join on CODIGO. Cities created by the postal-code lookup get CODIGO = ID_CIDADE.

CREATE SEQUENCE koval_fin.sq_cidade;

CREATE TABLE koval_fin.cidade (
    id_cidade             bigint PRIMARY KEY,
    codigo                bigint,
    descricao             varchar(100) NOT NULL,
    uf                    varchar(2) NOT NULL,
    codigo_municipio_ibge integer
);
CREATE UNIQUE INDEX cidade_codigo ON koval_fin.cidade (codigo);
CREATE INDEX cidade_uf_descricao ON koval_fin.cidade (uf, descricao);

-- CEP is stored as five digits, a dash and three digits.
CREATE TABLE koval_fin.cep (
    cep           varchar(9) PRIMARY KEY,
    logradouro    varchar(150),
    codigo_cidade bigint NOT NULL REFERENCES koval_fin.cidade (id_cidade),
    bairro        varchar(100)
);
CREATE INDEX cep_codigo_cidade ON koval_fin.cep (codigo_cidade);
