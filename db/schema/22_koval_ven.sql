-- Schema KOVAL_VEN: entities (persons and companies) and the roles they hold.

CREATE SEQUENCE koval_ven.sq_entidade;

CREATE TABLE koval_ven.entidade (
    id_entidade        bigint PRIMARY KEY,
    codigo_entidade    bigint NOT NULL,
    nome               varchar(100) NOT NULL,
    nome_fantasia      varchar(100),
    tipo_entidade      varchar(1) NOT NULL CHECK (tipo_entidade IN ('F', 'J')),
    cpf_cnpj           varchar(18),
    inscricao_estadual varchar(20),
    cep                varchar(9) REFERENCES koval_fin.cep (cep),
    endereco           varchar(100),
    telefone           varchar(30),
    email              varchar(100),
    ativa              integer NOT NULL DEFAULT 1 CHECK (ativa IN (0, 1)),
    data_cadastro      timestamp(0) NOT NULL DEFAULT LOCALTIMESTAMP(0)
);
CREATE UNIQUE INDEX entidade_codigo ON koval_ven.entidade (codigo_entidade);
CREATE INDEX entidade_nome ON koval_ven.entidade (nome);
CREATE INDEX entidade_cep ON koval_ven.entidade (cep);

CREATE TABLE koval_ven.tipo_entidade (
    id_tipo_entidade     bigint PRIMARY KEY,
    codigo_tipo_entidade integer NOT NULL UNIQUE,
    descricao            varchar(60) NOT NULL
);

CREATE TABLE koval_ven.relacionamento_entidade (
    id_entidade      bigint NOT NULL REFERENCES koval_ven.entidade (id_entidade) ON DELETE CASCADE,
    id_tipo_entidade bigint NOT NULL REFERENCES koval_ven.tipo_entidade (id_tipo_entidade),
    PRIMARY KEY (id_entidade, id_tipo_entidade)
);

-- Roles are system codes: 5 is the cattle rancher. Keys differ from the codes on purpose.
INSERT INTO koval_ven.tipo_entidade (id_tipo_entidade, codigo_tipo_entidade, descricao) VALUES
(10, 1, 'Cliente'),
(20, 2, 'Fornecedor'),
(30, 3, 'Transportador'),
(40, 4, 'Corretor'),
(50, 5, 'Pecuarista');

CREATE VIEW koval_ven.v_entidade AS
SELECT e.id_entidade,
       e.codigo_entidade,
       e.nome,
       e.nome_fantasia,
       e.tipo_entidade,
       e.cpf_cnpj,
       e.inscricao_estadual,
       e.ativa
  FROM koval_ven.entidade e;
